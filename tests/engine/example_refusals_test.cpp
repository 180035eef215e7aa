// zav-print as a user runs it: what it cannot print it refuses in one line on stderr with a
// non-zero status, leaving no file; what it prints carries its resolution; --trace tells each
// resource the engine asked for.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "examples/print_page.h"
#include "host/sample_driver.h"

namespace {

namespace fs = std::filesystem;

// ---- PNG files, written chunk by chunk ----------------------------------------------------------

void PutU32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xff);
}

std::string Chunk(const char* type, const std::string& data) {
  const std::string body = type + data;
  std::string out;
  PutU32(out, static_cast<uint32_t>(data.size()));
  out += body;
  PutU32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                          static_cast<uInt>(body.size()))));
  return out;
}

// The signature and the header of an 8-bit RGB picture of this size.
std::string Header(uint32_t width, uint32_t height) {
  std::string ihdr;
  PutU32(ihdr, width);
  PutU32(ihdr, height);
  ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr);
}

// The pixel data of width x height RGB pixels of changing colours, unfiltered and compressed.
std::string ImageData(uint32_t width, uint32_t height) {
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    for (uint32_t x = 0; x < width * 3; ++x) raw += static_cast<char>((x * 7 + y * 13) & 0xff);
  }
  std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
  uLongf size = static_cast<uLongf>(packed.size());
  compress(reinterpret_cast<Bytef*>(packed.data()), &size,
           reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  packed.resize(size);
  return Chunk("IDAT", packed);
}

std::string Png(uint32_t width, uint32_t height) {
  return Header(width, height) + ImageData(width, height) + Chunk("IEND", "");
}

// ---- Running zav-print --------------------------------------------------------------------------

struct Outcome {
  int status = -1;
  std::string out, err;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class ZavPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("zav-print-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome Print(const std::string& arguments) const {
    const std::string command = std::string(ZAV_PRINT) + " " + arguments + " >" +
                                (dir_ / "stdout").string() + " 2>" + (dir_ / "stderr").string();
    const int status = std::system(command.c_str());
    Outcome run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(dir_ / "stdout");
    run.err = ReadFile(dir_ / "stderr");
    fs::remove(dir_ / "stdout");
    fs::remove(dir_ / "stderr");
    return run;
  }

  // The files left in the folder, but for the pictures that the test put there.
  std::vector<std::string> FilesBut(const std::vector<std::string>& inputs) const {
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir_)) {
      const std::string name = fs::relative(entry.path(), dir_).string();
      if (std::find(inputs.begin(), inputs.end(), name) == inputs.end()) left.push_back(name);
    }
    return left;
  }

  fs::path dir_;
};

TEST_F(ZavPrint, BadPicturesAndOutputsAreRefusedInOneLine) {
  const std::string good = Png(64, 48);
  struct Case {
    const char* why;
    std::optional<std::string> picture;  // none: there is no such file
    const char* out;                     // under the test's folder
    const char* says;                    // a part of the line
  };
  const Case cases[] = {
      {"a missing picture", std::nullopt, "print.png", "cannot read"},
      {"not a PNG", std::string("not a picture\n"), "print.png", "cannot read"},
      {"a truncated PNG", good.substr(0, good.size() / 2), "print.png", "cannot read"},
      {"a PNG of no width", Header(0, 48) + ImageData(1, 48) + Chunk("IEND", ""), "print.png",
       "cannot read"},
      // 69 bytes whose header claims 10^10 pixels: refused before anything is allocated for them.
      {"a huge header", Header(100000, 100000) + ImageData(1, 1) + Chunk("IEND", ""), "print.png",
       "100000 x 100000"},
      {"an output in a missing folder", good, "missing/print.png", "cannot write"},
      {"an output that is a folder", good, "folder", "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "folder");
    if (c.picture) WriteFile(dir_ / "in.png", *c.picture);
    // With --trace, a fetch would be a line of its own: the refusal comes before the engine runs.
    const Outcome run =
        Print((dir_ / "in.png").string() + " --trace --out " + (dir_ / c.out).string());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.err.rfind("zav-print: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(FilesBut({"in.png", "folder"}), std::vector<std::string>{});
  }
}

// PNG's pHYs chunk holds dots a metre: 600 dpi is 600 / 0.0254 = 23622.05.
TEST_F(ZavPrint, PrintCarriesItsResolutionAndSaysNothingOnStderr) {
  WriteFile(dir_ / "in.png", Png(64, 48));
  const Outcome run = Print((dir_ / "in.png").string() + " --out " + (dir_ / "print.png").string());
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("64 x 48 dots"), std::string::npos) << run.out;

  FILE* file = std::fopen((dir_ / "print.png").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_read_info(png, info);
  png_uint_32 x = 0, y = 0;
  int unit = -1;
  EXPECT_EQ(png_get_pHYs(png, info, &x, &y, &unit), PNG_INFO_pHYs);
  EXPECT_EQ(png_get_image_width(png, info), 64u);
  EXPECT_EQ(png_get_image_height(png, info), 48u);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  EXPECT_EQ(x, 23622u);
  EXPECT_EQ(y, 23622u);
  EXPECT_EQ(unit, PNG_RESOLUTION_METER);
}

// Each line of the trace is a resource of the sample driver, served with its own size; every
// resource the driver has for the configuration is asked for.
TEST_F(ZavPrint, TraceTellsEachResourceAskedForAndItsSize) {
  for (const char* method : {"screen", "diffusion"}) {
    SCOPED_TRACE(method);
    const Outcome run = Print(std::string("--chart 64x64 --inks 6 --trace --method ") + method +
                              " --out " + (dir_ / "print.png").string());
    ASSERT_EQ(run.status, 0) << run.err;

    example::PrintSettings settings;
    settings.inks = 6;
    settings.method =
        std::string(method) == "screen" ? example::Method::Screening : example::Method::Diffusion;
    std::map<std::pair<uint32_t, uint32_t>, size_t> sizes;
    for (const zav::host::SampleResource& r :
         zav::host::SampleResources(example::SampleConfigurationFor(settings, 64)))
      sizes[{r.id, r.kind}] = r.bytes.size();

    std::map<std::pair<uint32_t, uint32_t>, size_t> served;
    std::istringstream lines(run.err);
    for (std::string text; std::getline(lines, text);) {
      unsigned id = 0, kind = 0, bytes = 0;
      int end = 0;
      if (std::sscanf(text.c_str(), "resource id %u kind %u: served, %u bytes%n", &id, &kind,
                      &bytes, &end) == 3 &&
          end == static_cast<int>(text.size())) {
        const std::pair<uint32_t, uint32_t> key = {id, kind};
        ASSERT_TRUE(sizes.count(key)) << text;
        EXPECT_EQ(bytes, sizes[key]) << text;
        served[key] = bytes;
      } else {
        end = 0;
        ASSERT_EQ(
            std::sscanf(text.c_str(), "resource id %u kind %u: not served%n", &id, &kind, &end), 2)
            << text;
        ASSERT_EQ(end, static_cast<int>(text.size())) << text;
        EXPECT_FALSE(sizes.count(std::pair<uint32_t, uint32_t>{id, kind})) << text;
      }
    }
    EXPECT_EQ(served, sizes);
  }
}

}  // namespace
