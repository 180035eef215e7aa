// zav-print: prints a picture (or the built-in test chart) through the engine and writes a PNG of
// the dots as they would lie on paper.
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include "examples/print_page.h"
#include "host/sample_driver.h"

namespace {

// The largest page zav-print takes. It holds the picture, its dots and their preview at once,
// about 8 bytes a dot: 100 million dots take some 800 MB.
constexpr uint32_t kMaxSide = 20000;
constexpr uint64_t kMaxDots = 100'000'000;

std::string Limits() {
  return std::to_string(kMaxSide) + " dots a side and " + std::to_string(kMaxDots) + " in all";
}

const char* const kUsage =
    "usage: zav-print [options] [PICTURE.png]\n"
    "Prints PICTURE.png (or, without one, the built-in test chart) at one dot a pixel and writes\n"
    "the dots as they would lie on paper. A page has at most %s.\n"
    "\n"
    "  --inks 4|6                  cyan, magenta, yellow, black (4); and light cyan, light\n"
    "                              magenta (6). Default 4.\n"
    "  --method screen|diffusion   threshold screening or error diffusion. Default screen.\n"
    "  --bits 1|2                  one dot size, or small, medium and large dots. Default 2.\n"
    "  --chart WIDTHxHEIGHT        the test chart's size in dots. Default 1800x1200.\n"
    "  --out FILE.png              where the print goes. Default print.png.\n"
    "  --trace                     tell on stderr each resource that the engine asks for, in\n"
    "                              order: its id, its kind and whether it was served.\n"
    "  --resources DIR             instead of printing, write the sample driver's resources for\n"
    "                              --inks, --method and --bits (RGB input, 600 dpi, lines of up\n"
    "                              to 4096 pixels) into DIR, making it if need be: one file\n"
    "                              ID.KIND a resource, replacing any of that name.\n"
    "  --help                      this text.\n";

// Why zav-print stops, told in one line: status 1 for a picture or a file, 2 for the options.
struct Refusal {
  std::string what;
  int status = 1;
};

[[noreturn]] void Fail(const std::string& what) { throw Refusal{what}; }

[[noreturn]] void BadOption(const std::string& what) {
  throw Refusal{what + " (see zav-print --help)", 2};
}

struct Options {
  example::PrintSettings settings;
  std::string input;  // empty: the test chart
  std::string output = "print.png";
  std::string resources;  // not empty: where to write the resources
  uint32_t chartWidth = 1800, chartHeight = 1200;
  bool trace = false;
};

// Whether a page of this size is within the limits, in 64 bits: a size read from a file is
// anything up to 2^32 - 1 a side.
bool PageFits(uint64_t width, uint64_t height) {
  return width <= kMaxSide && height <= kMaxSide && width * height <= kMaxDots;
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) BadOption(word + " needs a value");
      return argv[++i];
    };
    if (word == "--help" || word == "-h") {
      std::printf(kUsage, Limits().c_str());
      std::exit(0);
    } else if (word == "--inks") {
      const std::string v = value();
      if (v != "4" && v != "6") BadOption("--inks takes 4 or 6, not '" + v + "'");
      options.settings.inks = v == "4" ? 4 : 6;
    } else if (word == "--method") {
      const std::string v = value();
      if (v != "screen" && v != "diffusion")
        BadOption("--method takes screen or diffusion, not '" + v + "'");
      options.settings.method =
          v == "screen" ? example::Method::Screening : example::Method::Diffusion;
    } else if (word == "--bits") {
      const std::string v = value();
      if (v != "1" && v != "2") BadOption("--bits takes 1 or 2, not '" + v + "'");
      options.settings.bitsPerDot = v == "1" ? 1 : 2;
    } else if (word == "--out") {
      options.output = value();
    } else if (word == "--chart") {
      const std::string v = value();
      unsigned w = 0, h = 0;
      char end = 0;
      if (std::sscanf(v.c_str(), "%ux%u%c", &w, &h, &end) != 2 || w < 64 || h < 64 ||
          !PageFits(w, h))
        BadOption("--chart takes a size like 1800x1200, at least 64 and at most " + Limits() +
                  ", not '" + v + "'");
      options.chartWidth = w;
      options.chartHeight = h;
    } else if (word == "--trace") {
      options.trace = true;
    } else if (word == "--resources") {
      options.resources = value();
    } else if (word.size() > 1 && word[0] == '-') {
      BadOption("unknown option '" + word + "'");
    } else if (!options.input.empty()) {
      BadOption("one picture at a time");
    } else {
      options.input = word;
    }
  }
  return options;
}

// libpng's simplified reader, freed on every way out.
struct PngReader {
  png_image png;
  PngReader() {
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
  }
  ~PngReader() { png_image_free(&png); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;
};

// The whole picture as 8-bit RGB; libpng converts every other layout. Transparency is laid on
// white paper. The header's size is checked before anything is allocated for it.
example::Image ReadPng(const std::string& path) {
  PngReader reader;
  png_image& png = reader.png;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    Fail("cannot read '" + path + "': " + png.message);
  if (!PageFits(png.width, png.height))
    Fail("'" + path + "' is " + std::to_string(png.width) + " x " + std::to_string(png.height) +
         " pixels; zav-print takes at most " + Limits());
  png.format = PNG_FORMAT_RGB;
  example::Image image;
  image.width = png.width;
  image.height = png.height;
  image.rgb.resize(uint64_t{png.width} * png.height * 3);
  const png_color white = {255, 255, 255};
  if (!png_image_finish_read(&png, &white, image.rgb.data(), 0, nullptr))
    Fail("cannot read '" + path + "': " + png.message);
  return image;
}

// libpng reports an error by jumping back to the setjmp of the call that met it.
struct PngError {
  std::jmp_buf jump;
  char message[256];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
  PngError& error = *static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error.message, sizeof error.message, "%s", message);
  std::longjmp(error.jump, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

using RowsDone = std::function<void(uint64_t done, uint64_t all)>;

// Writes the image as 8-bit RGB with its resolution (the pHYs chunk, in dots a metre). Returns
// null, or libpng's message. Nothing here has a destructor for libpng's jump to pass over.
const char* WritePngTo(FILE* file, const example::Image& image, uint32_t dotsPerInch,
                       const RowsDone& rowsDone, PngError& error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return "out of memory";
  }
  if (setjmp(error.jump)) {
    png_destroy_write_struct(&png, &info);
    return error.message;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const auto dotsPerMetre = static_cast<png_uint_32>(std::lround(dotsPerInch / 0.0254));
  png_set_pHYs(png, info, dotsPerMetre, dotsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (uint32_t y = 0; y < image.height; ++y) {
    png_write_row(png, image.Pixel(0, y));
    rowsDone(y + 1, image.height);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return nullptr;
}

// The print's file. It is opened before the print, so that a print that cannot be kept is not
// made, as a file beside its place that is moved there whole: a refusal or a failure leaves no
// file behind.
class OutputFile {
 public:
  explicit OutputFile(const std::string& path) : path_(path), partial_(path + ".partial") {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
      Fail("cannot write '" + path_ + "': it is a folder");
    if (std::filesystem::exists(path, error) && access(path.c_str(), W_OK) != 0)
      Fail("cannot write '" + path_ + "': " + std::strerror(errno));
    file_ = std::fopen(partial_.c_str(), "wb");
    if (!file_) Fail("cannot write '" + path_ + "': " + std::strerror(errno));
  }
  ~OutputFile() {
    if (!file_) return;
    std::fclose(file_);
    std::remove(partial_.c_str());
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const example::Image& image, uint32_t dotsPerInch, const RowsDone& rowsDone) {
    PngError error{};
    if (const char* failed = WritePngTo(file_, image, dotsPerInch, rowsDone, error))
      Fail("cannot write '" + path_ + "': " + failed);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed || std::rename(partial_.c_str(), path_.c_str()) != 0) {
      const int cause = errno;
      std::remove(partial_.c_str());
      Fail("cannot write '" + path_ + "': " + std::strerror(cause));
    }
  }

 private:
  std::string path_, partial_;
  FILE* file_ = nullptr;
};

// On a terminal, a page that takes more than a second shows how far it is, ten times a second,
// on one line of stderr that is cleared before zav-print says anything else.
class Progress {
 public:
  using Clock = std::chrono::steady_clock;
  Progress() : shown_(isatty(fileno(stderr)) != 0) {}
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Show(const std::string& doing, uint64_t done, uint64_t all) {
    if (!shown_) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::milliseconds(100))
      return;
    last_ = now;
    drawn_ = true;
    std::fprintf(stderr, "\rzav-print: %s, %u%%\033[K", doing.c_str(),
                 static_cast<unsigned>(done * 100 / all));
  }

  void Clear() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }

 private:
  bool shown_;
  bool drawn_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
};

void Report(const Options& options, const example::Image& image, const example::PrintedPage& page) {
  const example::PrintSettings& s = options.settings;
  std::printf("printed %s: %u x %u dots, %u inks, %s, %u bit%s a dot\n",
              options.input.empty() ? "the test chart" : options.input.c_str(), image.width,
              image.height, s.inks, example::MethodName(s.method), s.bitsPerDot,
              s.bitsPerDot == 1 ? "" : "s");
  std::printf("  %-14s %12s %12s %12s %9s\n", "ink", s.bitsPerDot == 1 ? "dots" : "small",
              s.bitsPerDot == 1 ? "" : "medium", s.bitsPerDot == 1 ? "" : "large", "covers");
  for (const example::InkDots& ink : page.inks) {
    if (s.bitsPerDot == 1) {
      std::printf("  %-14s %12llu %12s %12s %8.1f%%\n", ink.name.c_str(),
                  static_cast<unsigned long long>(ink.bySize[0]), "", "", 100.0 * ink.covered);
    } else {
      std::printf("  %-14s %12llu %12llu %12llu %8.1f%%\n", ink.name.c_str(),
                  static_cast<unsigned long long>(ink.bySize[0]),
                  static_cast<unsigned long long>(ink.bySize[1]),
                  static_cast<unsigned long long>(ink.bySize[2]), 100.0 * ink.covered);
    }
  }
  std::printf("the print is in %s (%.2f x %.2f inches at %u dpi)\n", options.output.c_str(),
              image.width / double(s.resolution), image.height / double(s.resolution),
              s.resolution);
}

// The resources a driver would ship for these settings, as files of a directory.
void WriteResources(const Options& options) {
  std::error_code error;
  std::filesystem::create_directories(options.resources, error);
  if (error) Fail("cannot make '" + options.resources + "': " + error.message());
  const zav::host::SampleConfiguration configuration =
      example::SampleConfigurationFor(options.settings, 0);
  for (const zav::host::SampleResource& r : zav::host::SampleResources(configuration)) {
    const std::string path =
        options.resources + "/" + std::to_string(r.id) + "." + std::to_string(r.kind);
    FILE* file = std::fopen(path.c_str(), "wb");
    const bool written =
        file && std::fwrite(r.bytes.data(), 1, r.bytes.size(), file) == r.bytes.size();
    if (file && std::fclose(file) != 0) Fail("cannot write '" + path + "'");
    if (!written) Fail("cannot write '" + path + "': " + std::strerror(errno));
  }
  const example::PrintSettings& s = options.settings;
  std::printf("wrote the resources for %u inks, %s, %u bit%s a dot into %s\n", s.inks,
              example::MethodName(s.method), s.bitsPerDot, s.bitsPerDot == 1 ? "" : "s",
              options.resources.c_str());
}

int Run(const Options& options) {
  if (!options.resources.empty()) {
    WriteResources(options);
    return 0;
  }
  const example::Image image = options.input.empty()
                                   ? example::TestChart(options.chartWidth, options.chartHeight)
                                   : ReadPng(options.input);
  OutputFile output(options.output);
  Progress progress;
  example::PrintHooks hooks;
  if (options.trace) hooks.trace = stderr;
  hooks.progress = [&progress](uint64_t done, uint64_t all) {
    progress.Show("printing", done, all);
  };
  example::PrintedPage page;
  const std::string error = example::PrintPage(image, options.settings, page, hooks);
  if (!error.empty()) Fail("the engine refused the page: " + error);
  output.Write(page.preview, options.settings.resolution,
               [&progress, &options](uint64_t done, uint64_t all) {
                 progress.Show("writing " + options.output, done, all);
               });
  progress.Clear();
  Report(options, image, page);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Run(ParseOptions(argc, argv));
  } catch (const Refusal& refusal) {
    std::fprintf(stderr, "zav-print: %s\n", refusal.what.c_str());
    return refusal.status;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "zav-print: %s\n", error.what());
    return 1;
  }
}
