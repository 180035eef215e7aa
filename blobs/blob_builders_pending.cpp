// Until the blob writers are built, asking for a blob fails creation.
#include "blobs/blob_records.h"

namespace zav {

SlutBlobRecord* BuildSlutRecord(const BlobInputs&, const SetupPipeline&) { return nullptr; }
HalftoneParameterBlob* BuildHalftoneParameterBlob(const BlobInputs&) { return nullptr; }

}  // namespace zav
