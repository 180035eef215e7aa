/*
 * Builds and frees the set of resources that one or two print passes need. BuildParameterSet
 * creates the resource source, parses the mode table, selects one row per pass, builds the ink-set
 * record from the first row and then loads what the rows name. The second row reuses the first
 * row's object wherever the ids agree, so slots 0 and 1 of an array may hold the same pointer.
 * Loading therefore has to fill slot 0 first, and FreeParameterSet has to release each shared
 * object once. Inner steps return 0 or a code, and the first failure ends the work.
 */
#include "resources/parameter_set.h"

#include "core/last_error.h"
#include "resources/colour_table_resource.h"
#include "resources/dot_separation_source.h"
#include "resources/ink_param_table.h"
#include "resources/ink_value_directory.h"
#include "resources/resource_source.h"
#include "resources/threshold_matrices.h"

namespace zav {
namespace {

// Which resources of the second mode row may differ from the first row's. A kind missing from the
// table may not differ.
struct SharingRule {
  int32_t kind;
  int32_t mayDiffer;
};
// The entry with kind -1 ends the list, so new rules go above it. As the table stands, only colour
// tables and dot-separation sources may differ between the rows.
constexpr SharingRule kRowSharingRules[] = {
    {0, 0},  // print-mode table
    {1, 1},  // colour table
    {2, 1},  // dot-separation sources, first and second
    {3, 0},  // ink parameter table
    {4, 0},  // ink value directory
    {5, 0},  // matrix-id table
    {6, 0},  // threshold matrices: the rule for the matrix-id table id
    {7, 0},  // matrix offset record
    {-1, -1},
};

bool MayDiffer(ResourceKind kind) {
  for (const SharingRule& rule : kRowSharingRules) {
    if (rule.kind == -1) break;
    if (rule.kind == static_cast<int32_t>(kind)) return rule.mayDiffer == 1;
  }
  return false;
}

// Row ids are signed so that -1 can mean no resource. The cast would turn -1 into 4294967295,
// which is why the optional second dot-separation and ink parameter ids are compared with kNoId
// before they are loaded.
uint32_t Id(int32_t id) { return static_cast<uint32_t>(id); }

Bytes Fetch(ParameterSet& set, int32_t id, ResourceKind kind) {
  return FetchResource(*set.source, Id(id), static_cast<uint32_t>(kind));
}

// Each loader fetches one resource of a row and reads it: 0, or the code of the step that failed.
uint32_t LoadColorTable(ParameterSet& set, int32_t id, ColorTableRecord** out) {
  const Bytes bytes = Fetch(set, id, ResourceKind::ColorTable);
  if (!bytes) return CodeOf(ParameterSetError::ColorTableNotFetched);
  *out =
      LoadColorTableResource(bytes, set.compareBytes, set.toInteger, set.compareMemory, set.pool);
  return *out ? 0 : CodeOf(ParameterSetError::ColorTableRefused);
}

uint32_t LoadDotSeparation(ParameterSet& set, int32_t id, DotSeparationSource** out,
                           ParameterSetError notFetched, ParameterSetError refused) {
  const Bytes bytes = Fetch(set, id, ResourceKind::DotSeparation);
  if (!bytes) return CodeOf(notFetched);
  *out = ReadDotSeparationSource(bytes, set.compareBytes, set.pool);
  return *out ? 0 : CodeOf(refused);
}

uint32_t LoadInkParams(ParameterSet& set, int32_t id, InkParamTable** out) {
  const Bytes bytes = Fetch(set, id, ResourceKind::InkParams);
  if (!bytes) return CodeOf(ParameterSetError::InkParamsNotFetched);
  *out = ReadInkParamTable(bytes, set.compareBytes, set.pool);
  return *out ? 0 : CodeOf(ParameterSetError::InkParamsRefused);
}

// Unlike the other loaders, this one fetches nothing itself: BuildMatrixSet gets both ids and the
// source, and a null result gives the same code whatever step failed.
uint32_t LoadMatrixSet(ParameterSet& set, const SelectedMode& row, const InkSetRecord* inkSet,
                       MatrixSet** out) {
  *out = BuildMatrixSet(Id(row.matrixIdTableId), Id(row.offsetRecordId), inkSet, set.compareBytes,
                        set.source, set.pool);
  return *out ? 0 : CodeOf(ParameterSetError::MatrixSetRefused);
}

constexpr int32_t kNoId = -1;

// Fills slot 0 of each array, which LoadSecondRow later copies from. The colour table, the first
// dot-separation source and the matrix set are required; the other two are skipped when their id
// is -1, and their slots are then left as they were.
uint32_t LoadFirstRow(ParameterSet& set, const InkSetRecord* inkSet) {
  const SelectedMode& row = *set.selected[0];
  if (uint32_t code = LoadColorTable(set, row.colorTableId, &set.colorTable[0])) return code;
  if (uint32_t code = LoadDotSeparation(set, row.dotSeparationId, &set.dotSeparation[0],
                                        ParameterSetError::DotSeparationNotFetched,
                                        ParameterSetError::DotSeparationRefused))
    return code;
  if (row.secondDotSeparationId != kNoId)
    if (uint32_t code =
            LoadDotSeparation(set, row.secondDotSeparationId, &set.secondDotSeparation[0],
                              ParameterSetError::SecondDotSeparationNotFetched,
                              ParameterSetError::SecondDotSeparationRefused))
      return code;
  if (row.inkParamId != kNoId)
    if (uint32_t code = LoadInkParams(set, row.inkParamId, &set.inkParams[0])) return code;
  return LoadMatrixSet(set, row, inkSet, &set.matrixSet[0]);
}

// A resource of the second row that the rules forbid to differ.
uint32_t Forbidden(ParameterSetError code) {
  // Two codes come out of one refusal: the general one is recorded, and the one naming the
  // resource is returned.
  RecordError(CodeOf(SelectionError::SharingForbidden));
  return CodeOf(code);
}

// Each resource follows the same path: an equal id copies the pointer from slot 0 without a second
// fetch, and a different id has to pass MayDiffer before it is loaded. With colour table ids 12
// and 12 both slots hold one object; with 12 and 15 a second table is loaded.
uint32_t LoadSecondRow(ParameterSet& set, const InkSetRecord* inkSet) {
  const SelectedMode& first = *set.selected[0];
  const SelectedMode& row = *set.selected[1];

  if (row.colorTableId == first.colorTableId) {
    set.colorTable[1] = set.colorTable[0];
  } else {
    if (!MayDiffer(ResourceKind::ColorTable))
      return CodeOf(ParameterSetError::ColorTableMayNotDiffer);
    if (uint32_t code = LoadColorTable(set, row.colorTableId, &set.colorTable[1])) return code;
  }

  if (row.dotSeparationId == first.dotSeparationId) {
    set.dotSeparation[1] = set.dotSeparation[0];
  } else {
    if (!MayDiffer(ResourceKind::DotSeparation))
      return Forbidden(ParameterSetError::DotSeparationMayNotDiffer);
    if (uint32_t code = LoadDotSeparation(set, row.dotSeparationId, &set.dotSeparation[1],
                                          ParameterSetError::DotSeparationNotFetched,
                                          ParameterSetError::DotSeparationRefused))
      return code;
  }

  if (row.secondDotSeparationId != kNoId) {
    if (row.secondDotSeparationId == first.secondDotSeparationId) {
      set.secondDotSeparation[1] = set.secondDotSeparation[0];
    } else {
      if (!MayDiffer(ResourceKind::DotSeparation))
        return Forbidden(ParameterSetError::SecondDotSeparationMayNotDiffer);
      if (uint32_t code = LoadDotSeparation(
              set, row.secondDotSeparationId, &set.secondDotSeparation[1],
              ParameterSetError::DotSeparationNotFetched, ParameterSetError::DotSeparationRefused))
        return code;
    }
  }

  // An id here where the first row has none counts as a difference: -1 and then 7 is refused under
  // the present rules. The reverse, 7 and then -1, passes and leaves slot 1 alone.
  if (row.inkParamId != kNoId) {
    if (row.inkParamId == first.inkParamId) {
      set.inkParams[1] = set.inkParams[0];
    } else {
      if (!MayDiffer(ResourceKind::InkParams))
        return Forbidden(ParameterSetError::InkParamsMayNotDiffer);
      if (uint32_t code = LoadInkParams(set, row.inkParamId, &set.inkParams[1])) return code;
    }
  }

  // A matrix set is built from both ids, so it can be shared only when both agree. One differing
  // id is enough to need a set of its own.
  const bool sameIdTable = row.matrixIdTableId == first.matrixIdTableId;
  const bool sameOffsets = row.offsetRecordId == first.offsetRecordId;
  if (sameIdTable && sameOffsets) {
    set.matrixSet[1] = set.matrixSet[0];
    return 0;
  }
  // Only the id that differs is checked against its rule. Both rules are 0 at present, so any
  // difference ends here.
  if ((!sameIdTable && !MayDiffer(ResourceKind::ThresholdMatrix)) ||
      (!sameOffsets && !MayDiffer(ResourceKind::MatrixOffsets)))
    return Forbidden(ParameterSetError::MatricesMayNotDiffer);
  return LoadMatrixSet(set, row, inkSet, &set.matrixSet[1]);
}

// The directory is optional: only a host that has none leaves it out. One that is there but cannot
// be unpacked, copied or read fails the set.
uint32_t LoadDirectory(ParameterSet& set) {
  const FetchedResource fetched = FetchResourceOrAbsent(
      *set.source, kInkValueDirectoryId, static_cast<uint32_t>(ResourceKind::InkValueDirectory));
  // Absence is a success and leaves the directory null. Bytes that are null without being marked
  // absent skip the opening and end in DirectoryRefused.
  if (fetched.absent) return 0;
  if (fetched.bytes)
    set.directory = OpenInkValueDirectory(fetched.bytes, set.compareBytes, set.pool);
  return set.directory ? 0 : CodeOf(ParameterSetError::DirectoryRefused);
}

// Frees the object of slot r and forgets it in every later slot that shares it.
template <class T>
uint32_t FreeShared(MemoryPool* pool, T* (&slots)[kMaxModeRows], int32_t r) {
  // Only later slots are searched, so rows must be freed in ascending order. With slots {A, A},
  // the call for r = 0 clears both and frees A once; the call for r = 1 then finds null and
  // returns 0. The slots are cleared before the free, so none is left pointing at a freed block.
  T* object = slots[r];
  if (!object) return 0;
  for (int32_t later = r + 1; later < kMaxModeRows; ++later)
    if (slots[later] == object) slots[later] = nullptr;
  slots[r] = nullptr;
  return FreeBlock(pool, object);
}

// The sources and the offsets are reached through the set, so the set itself goes last.
uint32_t FreeMatrixSet(MemoryPool* pool, MatrixSet* set) {
  // Equal ids share one source: free each distinct one once.
  MatrixSource* freed[kMaxScreenSets * kMaxMatrixPositions] = {};
  int count = 0;
  for (auto& screenSet : set->sources)
    for (MatrixSource* source : screenSet) {
      if (!source) continue;
      bool seen = false;
      for (int i = 0; i < count && !seen; ++i) seen = freed[i] == source;
      if (seen) continue;
      freed[count++] = source;
      if (uint32_t code = FreeBlock(pool, source)) return code;
    }
  if (!set->offsets) return CodeOf(ParameterSetError::NoOffsetIndex);
  if (uint32_t code = FreeBlock(pool, set->offsets)) return code;
  return FreeBlock(pool, set);
}

uint32_t FreeRowObjects(ParameterSet& set, int32_t r) {
  MemoryPool* pool = set.pool;
  if (uint32_t code = FreeShared(pool, set.selected, r)) return code;
  if (uint32_t code = FreeShared(pool, set.colorTable, r)) return code;
  if (uint32_t code = FreeShared(pool, set.dotSeparation, r)) return code;
  if (uint32_t code = FreeShared(pool, set.secondDotSeparation, r)) return code;
  if (uint32_t code = FreeShared(pool, set.inkParams, r)) return code;
  MatrixSet* matrices = set.matrixSet[r];
  if (!matrices) return 0;
  if (uint32_t code = FreeMatrixSet(pool, matrices)) return code;
  // Matrix sets do not go through FreeShared because they own further blocks. Every slot holding
  // this set is cleared here, so the next row does not free it again; the pointer is only
  // compared, not followed.
  for (MatrixSet*& slot : set.matrixSet)
    if (slot == matrices) slot = nullptr;
  return 0;
}

}  // namespace

// Runs up to two passes, each with its own document type from the options, and requires exactly
// one matching row per pass. The selected modes are stored without gaps from slot 0, and rowCount
// is written only once all passes have succeeded.
uint32_t SelectModeRecords(ParameterSet* set, const ModeTable* table, const OutputFormat* output,
                           const SeparationOptions* options, MemoryPool* pool) {
  if (!set || !table || !output || !options || !pool) return CodeOf(SelectionError::NullArgument);
  constexpr OptionWord kPassWords[kMaxModeRows] = {OptionWord::DocTypePass0,
                                                   OptionWord::DocTypePass1};
  constexpr SelectionError kNoMatch[kMaxModeRows] = {SelectionError::NoMatchFirstPass,
                                                     SelectionError::NoMatchSecondPass};
  int32_t selected = 0;
  for (int p = 0; p < kMaxModeRows; ++p) {
    const int32_t docType = options->Signed(kPassWords[p]);
    // A type of -1 ends the passes. If the first is already -1, rowCount becomes 0 and
    // LoadModeResources would answer NoRows.
    if (docType == -1) break;
    // A second pass for the output's own document type adds no row. With output type 2, words 2
    // and 2 select one row, while 2 and 3 select two.
    if (p == 1 && docType == static_cast<int32_t>(output->docType)) continue;

    // All rows are counted before one is chosen, so an ambiguous table is refused rather than
    // settled by row order.
    int32_t matches = 0;
    for (int32_t r = 0; r < table->rowCount; ++r)
      if (table->rows && ModeRowMatches(table->rows[r], *output, docType)) ++matches;
    if (matches == 0) {
      RecordError(CodeOf(kNoMatch[p]));
      return CodeOf(SelectionError::NoMatch);
    }
    if (matches > 1) {
      RecordError(CodeOf(SelectionError::SeveralMatchesRecorded));
      return CodeOf(SelectionError::SeveralMatches);
    }
    // The document type is replaced in a copy, so the caller's output format stays as it was for
    // the next pass and for the ink-set record.
    OutputFormat pass = *output;
    pass.docType = static_cast<uint32_t>(docType);
    SelectedMode* mode = SelectModeRow(*table, pass, 1, pool, set->copyString, set->toInteger);
    if (!mode) return CodeOf(SelectionError::NoSelectedMode);
    set->selected[selected++] = mode;
  }
  set->rowCount = selected;
  return 0;
}

// Needs the rows that SelectModeRecords stored. The first row is loaded before the second, which
// borrows from it, and the directory, which belongs to no row, comes last.
uint32_t LoadModeResources(ParameterSet* set, InkSetRecord* inkSet) {
  if (!set || !inkSet) return CodeOf(ParameterSetError::NoSet);
  if (set->rowCount == 0) return CodeOf(ParameterSetError::NoRows);
  if (!set->selected[0]) return CodeOf(ParameterSetError::NoRow);
  if (uint32_t code = LoadFirstRow(*set, inkSet)) return code;
  if (set->rowCount == 2) {
    if (!set->selected[1]) return CodeOf(ParameterSetError::NoRow);
    if (uint32_t code = LoadSecondRow(*set, inkSet)) return code;
  }
  return LoadDirectory(*set);
}

// Any failure gives a null result, and the codes returned by the inner steps are not passed on.
// The inkSet output is written only after everything has loaded, so on failure it keeps its old
// value.
ParameterSet* BuildParameterSet(InkSetRecord** inkSet, const OutputFormat& output,
                                const ParameterRecord& /*record*/, const SeparationOptions& options,
                                const ClientCallbacks& callbacks, MemoryPool* pool) {
  if (!inkSet) return nullptr;
  ResourceSource* source = CreateResourceSource(callbacks.fetch, callbacks.release,
                                                callbacks.context, callbacks.copy, pool);
  if (!source) return Fail(ParameterSetError::NoResourceSource);

  ParameterSet* set = New<ParameterSet>(pool);
  if (!set) return nullptr;
  set->source = source;
  set->compareBytes = callbacks.compareBytes;
  set->compareStrings = callbacks.compareStrings;
  set->toInteger = callbacks.toInteger;
  set->copyString = callbacks.copyString;
  set->compareMemory = callbacks.compareMemory;
  set->stringLength = callbacks.stringLength;
  set->pool = pool;

  const Bytes text =
      FetchResource(*source, kModeTableId, static_cast<uint32_t>(ResourceKind::ModeTable));
  if (!text) return nullptr;
  set->modeTable = ParseModeTable(text, pool,
                                  {callbacks.compareStrings, callbacks.copyString,
                                   callbacks.toInteger, callbacks.stringLength});
  if (!set->modeTable) return nullptr;

  if (SelectModeRecords(set, set->modeTable, &output, &options, pool)) return nullptr;
  const SelectedMode* first = set->selected[0];
  // The test for -1 must come before the cast below, which would turn it into a large ink-set
  // number.
  if (!first || first->inkSetNumber == -1) return nullptr;

  // The row's ink-set number stands in for output code 0.
  InkSetRecord* record = BuildInkSetRecordFromSource(
      output.inkSet, output.outBit, static_cast<uint32_t>(first->inkSetNumber), pool);
  if (!record) return Fail(ParameterSetError::NoInkSet);

  if (LoadModeResources(set, record)) return nullptr;
  *inkSet = record;
  return set;
}

// Stops at the first block that fails to free and returns its code. The set goes last, because the
// pool and all other pointers are read from it. The ink-set record handed out by BuildParameterSet
// is not freed here.
uint32_t FreeParameterSet(ParameterSet* set) {
  if (!set) return CodeOf(ParameterSetError::NullSet);
  if (uint32_t code = FreeResourceSource(set->source)) return code;
  set->source = nullptr;

  MemoryPool* pool = set->pool;
  if (!set->modeTable) return CodeOf(ModeTableError::NoTable);
  // The rows are a block of their own, reached through the table, so they are freed before it.
  if (uint32_t code = FreeBlock(pool, set->modeTable->rows)) return code;
  if (uint32_t code = FreeBlock(pool, set->modeTable)) return code;
  set->modeTable = nullptr;

  // Ascending order is what FreeShared relies on, and the second bound keeps r inside the slot
  // arrays whatever rowCount says.
  for (int32_t r = 0; r < set->rowCount && r < kMaxModeRows; ++r)
    if (uint32_t code = FreeRowObjects(*set, r)) return code;

  if (set->directory)
    if (uint32_t code = FreeBlock(pool, set->directory)) return code;
  return FreeBlock(pool, set);
}

}  // namespace zav
