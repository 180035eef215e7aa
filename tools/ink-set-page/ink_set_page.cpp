// Writes docs/ink-sets.md from the engine's own ink-set table, so that the page cannot drift from
// it:
//   ink-set-page                 the page, to standard output
//   ink-set-page --check FILE    exit 1 (and say where) when FILE is not the page
//
// Every fact on the page is asked of the engine: the records that BuildInkSetRecord makes for each
// ink-set id and output mode, and the planes that AssignPlaneMethods gives error diffusion. Only
// the ink names and the prose are the tool's own.
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/ink_sets.h"
#include "core/pool.h"
#include "halftone/stage.h"

namespace {

using zav::InkSetRecord;

// Ids are asked up to here; the table's ids are far below it.
constexpr uint32_t kIdsAsked = 1024;

// The output modes that the halftone stage takes, in the order the page lists them.
constexpr zav::OutputCode kOutputModes[] = {zav::OutputCode::OneBit, zav::OutputCode::TwoBit,
                                            zav::OutputCode::TwoBitFiveLevels};

constexpr uint32_t kDiffusionMode = static_cast<uint32_t>(zav::HalftoneMode::DiffuseMode5);

const char kRegenerate[] =
    "cmake --build build/release --target ink-set-page && "
    "build/release/tools/ink-set-page/ink-set-page > docs/ink-sets.md";

void* Allocate(uint32_t bytes, uint32_t one) { return calloc(bytes, one); }
void Free(void* block) { free(block); }

// A pool for one look-up, handed back whole.
class Pool {
 public:
  Pool() : pool_(zav::CreatePool(Allocate, Free)) {}
  ~Pool() { zav::DestroyPool(pool_); }
  Pool(const Pool&) = delete;
  Pool& operator=(const Pool&) = delete;
  zav::MemoryPool* get() const { return pool_; }

 private:
  zav::MemoryPool* pool_;
};

// What the engine makes of one ink set.
struct InkSet {
  uint32_t id;
  std::vector<int32_t> inks;
  std::vector<int32_t> order;
  std::vector<int32_t> halftonePlanes;
  std::vector<int32_t> outputCodes;
  std::vector<uint32_t> modes;             // output modes that build a record
  std::vector<uint32_t> levelsOfLastMode;  // dot levels under the last of them
  int32_t diffusedPlanes;                  // planes that halftone modes 5 and 6 diffuse
  bool planesPastOrder;                    // a halftone plane's ink lies past the order list
};

std::vector<int32_t> Ids(const zav::InkList& list) {
  return std::vector<int32_t>(list.ids, list.ids + list.count);
}
std::vector<int32_t> Ids(const int32_t* ids, int32_t count) {
  return std::vector<int32_t>(ids, ids + count);
}

bool Describe(uint32_t id, InkSet& set) {
  set = InkSet{};
  set.id = id;
  for (const zav::OutputCode code : kOutputModes) {
    const auto mode = static_cast<uint32_t>(code);
    Pool pool;
    // Output code 0 is left as 0: the instance puts the mode row's ink-set number there.
    const InkSetRecord* record = zav::BuildInkSetRecord(id, mode, 0, pool.get());
    if (!record) continue;
    set.modes.push_back(mode);
    set.inks = Ids(*record->inkList);
    set.order = Ids(*record->orderList);
    set.halftonePlanes = Ids(record->halftonePlanes, record->halftonePlaneCount);
    set.outputCodes = Ids(record->outputCodes, record->outputCount);
    set.levelsOfLastMode.assign(record->dotLevels, record->dotLevels + record->PlaneCount());
    zav::HalftoneMethod method[zav::kMaxPlanes] = {};
    set.diffusedPlanes = 0;
    if (zav::AssignPlaneMethods(method, kDiffusionMode, id, record))
      for (const zav::HalftoneMethod m : method)
        set.diffusedPlanes += m == zav::HalftoneMethod::Diffusion;
    set.planesPastOrder = false;
    for (int32_t p = 0; p < record->halftonePlaneCount; ++p) {
      const auto ink = static_cast<uint8_t>(record->halftonePlanes[p] & zav::kHalftoneInkMask);
      set.planesPastOrder |= zav::FindPlaneOfInk(record, ink) >= record->OrderCount();
    }
  }
  return !set.modes.empty();
}

// The values with sep between them.
template <class T>
std::string Join(const std::vector<T>& values, const char* sep) {
  std::ostringstream text;
  for (size_t i = 0; i < values.size(); ++i) text << (i == 0 ? "" : sep) << values[i];
  return text.str();
}
template <class T>
std::string List(const std::vector<T>& values) {
  return Join(values, " ");
}
std::string Modes(const std::vector<uint32_t>& modes) { return Join(modes, ", "); }

std::string Diffusion(const InkSet& set) {
  const auto planes = static_cast<int32_t>(set.halftonePlanes.size());
  if (set.diffusedPlanes == 0) return "none";
  if (set.diffusedPlanes == planes) return "all";
  return "first " + std::to_string(set.diffusedPlanes) + " of " + std::to_string(planes);
}

struct InkName {
  int32_t id;
  const char* name;
};

// What each ink id names, as far as the engine gives it a meaning.
constexpr InkName kInkNames[] = {
    {0, "black"},
    {1, "cyan"},
    {2, "magenta"},
    {3, "yellow"},
    {4, "light cyan: the light form of 1"},
    {5, "light magenta: the light form of 2"},
    {10,
     "the ink that blank clearing clears on blank pixels, and that the colour-table variants "
     "of `ParameterRecord.tableVariant0` drop (1, 2) or keep alone (4, 5)"},
    {12,
     "black in the sets that have no 0: the S-LUT blob tags it as 0, and the edge step takes "
     "it when 0 is missing"},
    {16, "the ink that the fill option derives from the others"},
};

bool Named(int32_t id) {
  for (const InkName& n : kInkNames)
    if (n.id == id) return true;
  return false;
}

std::string Page() {
  std::vector<InkSet> sets;
  std::vector<int32_t> unnamed;
  for (uint32_t id = 0; id < kIdsAsked; ++id) {
    InkSet set;
    if (!Describe(id, set)) continue;
    for (const int32_t ink : set.inks)
      if (!Named(ink) && std::find(unnamed.begin(), unnamed.end(), ink) == unnamed.end())
        unnamed.push_back(ink);
    sets.push_back(set);
  }
  std::sort(unnamed.begin(), unnamed.end());

  std::ostringstream out;
  out << "<!-- Generated by tools/ink-set-page from the engine's ink-set table; do not edit. "
         "Regenerate: "
      << kRegenerate << " -->\n";
  out << R"(# Ink sets

`OutputFormat.inkSet` names one of the ink sets below; no other id creates an instance. For each
set the engine fixes:

| Column | What it is | Where a driver meets it |
|---|---|---|
| Inks | the ink ids of its planes, in ink-list order | the halftone planes and output colours, unless the set has its own |
| Plane order | the same inks in the order they are separated | the channels of plane input (input codes 101, 104 to 112), the rows of `ZAV_ConvertColor`, the ink codes of the colour table (`clut`) |
| Halftone planes | the planes that are halftoned, in order | plane p of `ZAV_Halftone`'s rows, `outputRows[(lines x layer + line) x n + p]` with n their count |
| Output colours | the colour codes of the halftone planes | `ZAV_GetOutputColorOrder`, the entries of `ZAV_GetOutputBufferSize`, the dot counts (three per colour) |
| Output modes | the values of `OutputFormat.outBit` it takes | any other value fails creation (202) |
| Diffusion | the halftone planes that halftone modes 5 and 6 diffuse | a plane that does not diffuse fails every band of those modes |

Output colour 0 (black) is what the engine calls the mode row's `ink_set` number: an instance reports
that number in its place, while `ZAV_GetOutputColorOrderRough` reports 0.

## Ink ids

| Ink id | Names |
|---|---|
)";
  for (const InkName& n : kInkNames) out << "| " << n.id << " | " << n.name << " |\n";
  out << "| " << Join(unnamed, ", ")
      << " | no colour of its own: the engine separates it through the colour table like any ink "
         "and knows nothing else of it |\n";
  out << R"(
Blank clearing and the fill option are separation options that no export switches on; the
colour-table variants are set in the `ParameterRecord`.

## Dots

A dot row holds one code a dot, the first dot of a byte in its top bits: with 2 bits a dot, dot x
is bits 7 - 2(x mod 4) and 6 - 2(x mod 4) of byte x / 4; with 1 bit, bit 7 - (x mod 8) of byte x / 8.

| Bits a dot (`outBit` & 15) | Code 0 | Code 1 | Code 2 | Code 3 |
|---|---|---|---|---|
| 1 | no dot | a dot | | |
| 2 | no dot | small | medium | large |

The dot counts of output colour i are `out[3i]`, `out[3i + 1]` and `out[3i + 2]`: dots of codes 1,
2 and 3 (with 1 bit a dot only the first is used).

## Output modes

| `outBit` | Bits a dot | Dot sizes an ink |
|---|---|---|
| 1 | 1 | one |
| 2 | 2 | three |
| 34 | 2 | from the engine's level table (below); bits 4 to 7 of the code select it |

Output mode 34 screens only: with halftone mode 5 or 6, or with document type 7, creation fails.
There an ink of five dot sizes is halftoned as two planes. The plane whose id has bit 8 set (256 +
ink id) takes the ink's sizes 1 to 3, as codes 1, 2 and 3 (code 3 for size 3 and above); the
ink's own plane takes sizes 4 and 5 as codes 1 and 2.

)";
  out << "| Ink set | Dot sizes of its inks under output mode 34 |\n|---|---|\n";
  for (const InkSet& s : sets)
    if (!s.modes.empty() &&
        s.modes.back() == static_cast<uint32_t>(zav::OutputCode::TwoBitFiveLevels))
      out << "| " << s.id << " | " << List(s.levelsOfLastMode) << " |\n";

  out << R"(
## The sets

| Ink set | Inks | Plane order | Halftone planes | Output colours | Output modes | Diffusion |
|---|---|---|---|---|---|---|
)";
  std::vector<uint32_t> shortOrder;
  for (const InkSet& s : sets) {
    out << "| " << s.id << " | " << List(s.inks) << " | " << List(s.order) << " | "
        << List(s.halftonePlanes) << " | " << List(s.outputCodes) << " | " << Modes(s.modes)
        << " | " << Diffusion(s) << " |\n";
    if (s.planesPastOrder) shortOrder.push_back(s.id);
  }
  if (!shortOrder.empty()) {
    out << "\nSets ";
    for (size_t i = 0; i < shortOrder.size(); ++i)
      out << (i == 0 ? "" : i + 1 == shortOrder.size() ? " and " : ", ") << shortOrder[i];
    out << " separate fewer planes than they have inks, and the inks that their plane order "
           "leaves out are never separated. The halftone planes past the plane order's length are "
           "refused, so `ZAV_Halftone` fails every band of these sets.\n";
  }
  return out.str();
}

// The first line where the two texts differ, counted from 1; 0 when they are the same.
size_t FirstDifference(const std::string& a, const std::string& b) {
  if (a == b) return 0;
  std::istringstream x(a), y(b);
  std::string p, q;
  for (size_t line = 1;; ++line) {
    const bool more = static_cast<bool>(std::getline(x, p));
    const bool other = static_cast<bool>(std::getline(y, q));
    if (more != other || p != q) return line;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string page = Page();
  if (argc == 1) {
    std::cout << page;
    return 0;
  }
  if (argc != 3 || std::string(argv[1]) != "--check") {
    std::cerr << "usage: ink-set-page [--check FILE]\n";
    return 2;
  }
  std::ifstream file(argv[2], std::ios::binary);
  std::ostringstream committed;
  committed << file.rdbuf();
  if (!file) {
    std::cerr << argv[2] << ": cannot be read\n";
    return 1;
  }
  if (const size_t line = FirstDifference(page, committed.str()); line != 0) {
    std::cerr << argv[2] << ":" << line
              << ": differs from the engine's ink-set table. Regenerate it: " << kRegenerate
              << "\n";
    return 1;
  }
  return 0;
}
