// The example host's page loop and test chart, compiled into this test program as they stand.
#include "examples/print_page.cpp"  // NOLINT(bugprone-suspicious-include)
