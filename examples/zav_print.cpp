// zav-print: prints a picture (or the built-in test chart) through the engine and writes a PNG of
// the dots as they would lie on paper.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "examples/print_page.h"
#include "host/sample_driver.h"

namespace {

const char* const kUsage =
    "usage: zav-print [options] [PICTURE.png]\n"
    "Prints PICTURE.png (or, without one, the built-in test chart) at one dot a pixel and writes\n"
    "the dots as they would lie on paper.\n"
    "\n"
    "  --inks 4|6                  cyan, magenta, yellow, black (4); and light cyan, light\n"
    "                              magenta (6). Default 4.\n"
    "  --method screen|diffusion   threshold screening or error diffusion. Default screen.\n"
    "  --bits 1|2                  one dot size, or small, medium and large dots. Default 2.\n"
    "  --chart WIDTHxHEIGHT        the test chart's size in dots. Default 1800x1200.\n"
    "  --out FILE.png              where the print goes. Default print.png.\n"
    "  --resources DIR             write the driver's resources for these settings into DIR, one\n"
    "                              file ID.KIND each, and print nothing.\n"
    "  --help                      this text.\n";

struct Options {
  example::PrintSettings settings;
  std::string input;  // empty: the test chart
  std::string output = "print.png";
  std::string resources;  // not empty: where to write the resources
  uint32_t chartWidth = 1800, chartHeight = 1200;
};

[[noreturn]] void Fail(const std::string& what, int status = 1) {
  std::fprintf(stderr, "zav-print: %s\n", what.c_str());
  std::exit(status);
}

[[noreturn]] void BadOption(const std::string& what) { Fail(what + " (see zav-print --help)", 2); }

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) BadOption(word + " needs a value");
      return argv[++i];
    };
    if (word == "--help" || word == "-h") {
      std::fputs(kUsage, stdout);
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
      if (std::sscanf(v.c_str(), "%ux%u%c", &w, &h, &end) != 2 || w < 64 || h < 64 || w > 20000 ||
          h > 20000)
        BadOption("--chart takes a size like 1800x1200, from 64 to 20000 a side, not '" + v + "'");
      options.chartWidth = w;
      options.chartHeight = h;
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

// The whole picture as 8-bit RGB; libpng converts every other layout. Transparency is laid on
// white paper.
example::Image ReadPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str()))
    Fail("cannot read '" + path + "': " + png.message);
  png.format = PNG_FORMAT_RGB;
  example::Image image;
  image.width = png.width;
  image.height = png.height;
  image.rgb.resize(PNG_IMAGE_SIZE(png));
  const png_color white = {255, 255, 255};
  if (!png_image_finish_read(&png, &white, image.rgb.data(), 0, nullptr))
    Fail("cannot read '" + path + "': " + png.message);
  return image;
}

// Written beside its place and moved there whole, so a failure leaves no partial file.
void WritePng(const std::string& path, const example::Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_RGB;
  const std::string partial = path + ".partial";
  if (!png_image_write_to_file(&png, partial.c_str(), 0, image.rgb.data(), 0, nullptr)) {
    std::remove(partial.c_str());
    Fail("cannot write '" + path + "': " + png.message);
  }
  if (std::rename(partial.c_str(), path.c_str()) != 0) {
    std::remove(partial.c_str());
    Fail("cannot write '" + path + "': " + std::strerror(errno));
  }
}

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
  std::printf("wrote the resources for %u inks, %s, %u bits a dot into %s\n", options.settings.inks,
              example::MethodName(options.settings.method), options.settings.bitsPerDot,
              options.resources.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (!options.resources.empty()) {
    WriteResources(options);
    return 0;
  }
  const example::Image image = options.input.empty()
                                   ? example::TestChart(options.chartWidth, options.chartHeight)
                                   : ReadPng(options.input);
  if (image.width == 0 || image.height == 0) Fail("'" + options.input + "' holds no pixels");
  example::PrintedPage page;
  const std::string error = example::PrintPage(image, options.settings, page);
  if (!error.empty()) Fail("the engine refused the page: " + error);
  WritePng(options.output, page.preview);
  Report(options, image, page);
  return 0;
}
