/*
 * zav: colour separation and halftoning for inkjet printer drivers.
 *
 * The driver (the host) creates one engine instance per print configuration, hands it raster
 * lines band by band and gets back dot rows for up to twelve inks. Every export returns an
 * unsigned 32-bit code: 0 for success, otherwise a code from that export's own hundred (named
 * below). The two colour-order queries return a count instead, 0 on failure. A failed call
 * leaves the instance as usable as it was.
 *
 * Order of calls:
 *   ZAV_GetDefaultValue (optional) -> ZAV_CreateInstance -> ZAV_SetDVMFunc (optional)
 *   -> per page: ZAV_StartPage, bands (ZAV_Halftone or ZAV_ConvertColor),
 *      ZAV_ResetSwitchingPos (optional), ZAV_EndPage
 *   -> queries at any time after creation -> ZAV_DeleteInstance.
 *
 * Memory: the engine allocates nothing by itself. Every object of an instance is taken from the
 * host's allocate entry and handed back to its free entry by ZAV_DeleteInstance.
 *
 * Lifetimes: no pointer the host passes in is kept past the call. Records, record blocks, the
 * callback table, switching positions and the tone-table callback are copied; resources are
 * copied or unpacked and released before ZAV_CreateInstance returns; rows are read and written
 * only inside the band call. What must live longer is named where it is handed over: the callback
 * functions, the tone-table callback's context and tables, and the blob of ZAV_GetSlut, which the
 * instance owns.
 *
 * Threads: an instance must be used by one thread at a time; separate instances may run on
 * separate threads. The calls that take no instance (ZAV_GetDefaultValue,
 * ZAV_GetOutputColorOrderRough, ZAV_CreateInstance) may run on several threads at once, and so may
 * ZAV_DeleteInstance of separate instances, as long as the host's callbacks may.
 *
 * More: docs/ink-sets.md (every ink set: inks, planes, output colours and modes),
 * docs/driver-guide.md (filling the records, the order of bands, why creation failed),
 * docs/resources.md (the resources the host serves) and docs/blobs.md (the two blobs).
 *
 * Layouts are those of a 64-bit little-endian host.
 */
#ifndef ZAV_H
#define ZAV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define ZAV_API
#elif defined(__GNUC__)
#define ZAV_API __attribute__((visibility("default")))
#else
#define ZAV_API
#endif

/* ---- Records the host hands over ------------------------------------------------------------ */

/* Input codes (InputFormat.inputCode). Three and four channels are separated into inks through the
   colour table; plane input is one channel an ink, taken as ink levels (0 = no ink) in the ink
   set's plane order, and needs code - 100 to be the set's ink count (docs/ink-sets.md). */
enum {
  ZAV_INPUT_THREE_CHANNEL = 3, /* three channels a pixel, e.g. RGB */
  ZAV_INPUT_FOUR_CHANNEL = 4,  /* four channels a pixel, e.g. CMYK; not with document type 7 */
  ZAV_INPUT_ONE_PLANE = 101,   /* one plane, for ink set 0; 104..112: code - 100 planes */
  ZAV_INPUT_PLANES_FIRST = 104,
  ZAV_INPUT_PLANES_LAST = 112
};

typedef struct InputFormat {
  uint32_t inputCode;       /* ZAV_INPUT_...; any other code fails creation (202) */
  uint32_t bytesPerSample;  /* 1, or 2 for 16-bit samples in host order. Separation reads their
                               high byte; plane input keeps all 16 bits, and screening reads a
                               sample above 255 as 255 unless the document type is 7 */
  uint32_t pixelStride;     /* samples from one pixel of a channel line to the next: 3 for
                               interleaved RGB, 1 for separate channel lines */
  uint32_t attributeStride; /* bytes from one pixel's attribute byte to the next; 0 = none. In an
                               attribute byte, bits 0-1 = 1 separate the pixel through the
                               colour table of ParameterRecord.secondDocType, bit 2 takes its inks
                               from the direct ink table (block C) */
  uint32_t maxWidth;        /* longest input line, in pixels: x + width of a band may not pass it,
                               and the output rows are sized from it (times the scale) */
} InputFormat;

/* Scale codes (OutputFormat.scaleCode): low 16 bits output pixels per input pixel, high 16 bits a
   divisor. Lines are scaled across only; any other code fails creation (202). */
enum {
  ZAV_SCALE_1 = 0x1,
  ZAV_SCALE_2 = 0x2,
  ZAV_SCALE_4 = 0x4,
  ZAV_SCALE_8 = 0x8,
  ZAV_SCALE_HALF = 0x20001 /* one output pixel per two input pixels; not for plane input */
};

/* The print configuration. Creation picks the one row of the host's print-mode table whose media,
   document type, subType, halftone, H-RES, V-RES and OUT_BIT equal these words (no row, or two,
   fails with 202); the row names the resources (docs/resources.md). The ink set is not matched:
   it must be one of docs/ink-sets.md and take the output mode. */
typedef struct OutputFormat {
  uint32_t inkSet;    /* ink-set id (docs/ink-sets.md); 0, one black ink, reads the mode table's
                         mono columns (document types from list D, mSMB-ID, mDbg...) */
  uint32_t media;     /* position of the media name in list B of the mode table */
  uint32_t docType;   /* position of the document type in list C (list D for ink set 0). 7 also
                         changes the colour stage: three channels become grey levels mapped through
                         the colour table's level table (abwp), plane input takes 16-bit samples
                         as 65536 levels, and four channels are refused */
  uint32_t subType;   /* matched against the row's subType number; the engine reads nothing else
                         of it */
  uint32_t halftone;  /* position of the halftone mode in list A, and the method: 3 threshold
                         screening, 5 and 6 error diffusion (two sets of error weights). Other
                         values fail creation (202) */
  uint32_t hRes;      /* matched against H-RES. With diffusion, hRes : vRes must be 1:1, 2:1,
                         4:1 or 1:2 (whole quotients), which picks the error weights */
  uint32_t vRes;      /* matched against V-RES */
  uint32_t outBit;    /* output mode, matched against OUT_BIT: 1 (1 bit a dot, one size), 2 (2 bits,
                         three sizes) or 34 (2 bits, sizes from the level table: ink sets 11 and
                         44, screening only). Low 4 bits are the bits a dot; bits 4-7 set take the
                         dot sizes from the level table. docs/ink-sets.md lists the modes of each
                         set; other codes fail creation (202) */
  uint32_t reserved8; /* not read */
  uint32_t scaleCode; /* ZAV_SCALE_... */
  uint32_t reserved10; /* not read */
} OutputFormat;

/* The adjustment record: 148 bytes, filled with its defaults by ZAV_GetDefaultValue. The three
   blocks are the host's; creation copies them. */
#pragma pack(push, 4)
typedef struct ParameterRecord {
  int32_t colourGamma;          /* word 0: target gamma x 100 of the colour adjustment, -1 off */
  int32_t colourAdjust[6];      /* words 1-6: strengths and offsets, -50..50 */
  int32_t levelAdjust[9];       /* words 7-15: balance, gamma x 100 (word 9), contrast, mid-tone,
                                   shadow, highlight, lift, density flag */
  const uint8_t* densityBlock;  /* block A: 0x20, u8 length, data; or 0x30, u16 length, data */
  const uint8_t* inkCurveBlock; /* block B: u32 whole length, then the ink-amount curve record */
  int32_t planeValues[12];      /* words 20-31: per plane 0..4096 (1024 neutral), or the duty-factor
                                   form: "DUTY_FACTOR_MODE", i32 factor 128..8192, seven -1 */
  const uint8_t* directInkBlock; /* block C: u8 planes p, u8, u16 entries n, p x n bytes */
  int32_t tableVariant0;         /* word 34: colour-table variant of mode row 0, 0..5 */
  int32_t secondDocType;         /* word 35: second document type, -1 none */
  int32_t tableVariant1;         /* word 36: colour-table variant of mode row 1 */
} ParameterRecord;
#pragma pack(pop)

/* allocate(bytes, 1): the second argument is always 1, so calloc(bytes, one) serves. */
typedef void* (*ZAV_AllocateFn)(uint32_t bytes, uint32_t one);
typedef void (*ZAV_FreeFn)(void* block);
typedef void* (*ZAV_FetchFn)(void* context, uint32_t* size, uint32_t id, uint32_t kind);
typedef void (*ZAV_ReleaseFn)(void* context, void* resource);
typedef void (*ZAV_CopyFn)(void* destination, const void* source, uint32_t bytes);
typedef int32_t (*ZAV_CompareFn)(const void* a, const void* b, uint32_t bytes);
typedef char* (*ZAV_CopyStringFn)(char* destination, const char* source);
typedef int32_t (*ZAV_CompareStringsFn)(const char* a, const char* b);
typedef uint64_t (*ZAV_StringLengthFn)(const char* text);
typedef int32_t (*ZAV_ToIntegerFn)(const char* text);

/* The host's thirteen entries. ZAV_CreateInstance copies the table; allocate and free are called
   until ZAV_DeleteInstance returns (ZAV_StartPage with a list allocates too), the others only
   inside ZAV_CreateInstance. Entries 5 to 12 must be present (else 201); 0 and 1 are needed for
   any memory. */
typedef struct ClientCallbacks {
  ZAV_AllocateFn allocate;             /* 0: zero-filled memory, aligned as malloc's, or null */
  ZAV_FreeFn free;                     /* 1: takes back what allocate gave */
  ZAV_FetchFn fetch;                   /* 2: a resource by (id, kind) and its size, or null when
                                          the host has none; the bytes stay the host's */
  ZAV_ReleaseFn release;               /* 3: hands back each fetched block, once, before the
                                          next fetch */
  void* context;                       /* 4: passed first to fetch and release; may be null */
  ZAV_CopyFn copy;                     /* 5: copies bytes, as memcpy */
  void* reserved;                      /* 6: never called nor read, but checked with 5 to 12: any
                                          non-null pointer */
  ZAV_CompareFn compareMemory;         /* 7: 0 exactly when equal */
  ZAV_CopyStringFn copyString;         /* 8: copies the text with its terminator */
  ZAV_CompareStringsFn compareStrings; /* 9: 0 exactly when equal */
  ZAV_CompareFn compareBytes;          /* 10: 0 exactly when equal */
  ZAV_StringLengthFn stringLength;     /* 11: bytes before the terminator */
  ZAV_ToIntegerFn toInteger;           /* 12: the value of a text of decimal digits */
} ClientCallbacks;

/* Creation mode bits. */
enum {
  ZAV_MODE_HALFTONE = 1, /* build everything that ZAV_Halftone and ZAV_ConvertColor need */
  ZAV_MODE_SLUT = 2,     /* build the table blob of ZAV_GetSlut (docs/blobs.md); creation fails
                            (202) for an ink set with an ink the blob has no tag for: 6, 8, 10,
                            16 to 20 or 22 */
  /* Builds the halftone-parameter blob, which the instance keeps and no export hands back: it
     costs creation time and memory, and can fail creation, for nothing a driver can read. */
  ZAV_MODE_PARAMETER_BLOB = 4
};

/* The host's tone-table callback ("Dvm" in DvmRequest, DvmFunc, DvmCallback and ZAV_SetDVMFunc
   names it). The request is handed to it once a halftoned line, valid only during the call: one
   pair an ink of the set, whose switch value is the line number under the engine's switch table.
   Answering more than 24 pairs fails the band. */
typedef struct DvmRequest {
  uint32_t pairCount; /* in: pairs asked for; out: pairs answered */
  uint32_t padding;
  uint32_t* pairs;         /* pair j: {ink id, switch value} at pairs[2j], pairs[2j + 1]; the host
                              may rewrite them */
  const uint32_t** tables; /* out: entry j points to the table of pair j, 256 values (one per ink
                              level) on a scale of 4096. The array is the engine's and keeps an
                              entry the host does not write, so every entry below pairCount must
                              point at a live table; the engine reads the tables only until the
                              ZAV_Halftone call that asked returns */
} DvmRequest;

/* 0 for success; anything else fails the band. A halftone plane whose (ink, line) pair is missing
   from the answer fails it too. */
typedef uint32_t (*DvmFunc)(void* context, DvmRequest* request);

typedef struct DvmCallback {
  DvmFunc function;
  void* context; /* handed back as the first argument; must live while the callback is set */
} DvmCallback;

typedef struct EngineInstance EngineInstance;

/* ---- Result codes --------------------------------------------------------------------------- */

/* "Not ready": the instance is the half-built one of ZAV_CREATE_BUILD_FAILED. "No stage": it was
   created without ZAV_MODE_HALFTONE (a half-built one has none either). The engine gives no finer
   cause; docs/driver-guide.md shows how to find one. */
enum {
  ZAV_OK = 0,
  ZAV_DEFAULT_NO_RECORD = 101,   /* record is null */
  ZAV_CREATE_REFUSED = 201,      /* nothing was made, *out is null (untouched when out, a format or
                                    callbacks is null): a null argument, a missing entry 5-12,
                                    allocate or free missing or failing, a record block that is not
                                    valid or not copied */
  ZAV_CREATE_BUILD_FAILED = 202, /* the resources or formats did not make an instance; *out holds
                                    the half-built one: delete it */
  ZAV_DVM_NO_INSTANCE = 301,     /* instance is null */
  ZAV_DVM_NO_STAGE = 302,        /* no halftone stage to hold the callback */
  ZAV_DVM_NOT_READY = 303,       /* half-built instance */
  ZAV_RESET_NO_INSTANCE = 501,
  ZAV_RESET_REFUSED = 502, /* no stage; a list where none is stored or none where one is; a
                              count other than the stored one; or a list ZAV_StartPage would
                              refuse */
  ZAV_START_NO_INSTANCE = 601,
  ZAV_START_REFUSED = 602, /* no stage, a refused list, or no memory for it */
  ZAV_START_NOT_READY = 603,
  ZAV_HALFTONE_NO_INSTANCE = 701,
  ZAV_HALFTONE_FAILED = 702, /* a refused argument (see ZAV_Halftone), no stage, a plane that
                                cannot be halftoned, or a failing tone-table callback */
  ZAV_CONVERT_NO_INSTANCE = 801,
  ZAV_CONVERT_FAILED = 802, /* a refused argument (as for ZAV_Halftone), no stage, or plane
                               input */
  ZAV_END_NO_INSTANCE = 901,
  ZAV_BUFFER_NO_ARGUMENT = 1001, /* instance or out is null */
  ZAV_BUFFER_NO_INKS = 1002,     /* the ink set has no output colours */
  ZAV_BUFFER_NO_ROWS = 1003,     /* no halftone stage, so no rows */
  ZAV_BUFFER_NOT_READY = 1004,
  ZAV_COUNT_NO_ARGUMENT = 1201,  /* instance or out is null */
  ZAV_COUNT_NO_COUNTERS = 1202,  /* no halftone stage */
  ZAV_COUNT_BAD_EXPONENT = 1203, /* exponent above 9; the counters are not read */
  ZAV_COUNT_OVERFLOW = 1204,     /* a count did not fit 32 bits: it reads 0xFFFFFFFF */
  ZAV_COUNT64_NO_ARGUMENT = 1301,
  ZAV_COUNT64_NO_COUNTERS = 1302,
  ZAV_SLUT_NO_INSTANCE = 1401,
  ZAV_SLUT_NONE = 1402, /* created without ZAV_MODE_SLUT, or an output pointer is null */
  ZAV_SLUT_NOT_READY = 1403,
  ZAV_DELETE_NO_POOL = 3101 /* the record holds no memory pool, which no instance that
                               ZAV_CreateInstance handed out does (half-built ones included) */
};

/* ---- Exports -------------------------------------------------------------------------------- */

/* Writes the defaults over all 148 bytes of *record: word 0 -1, word 9 220, per-plane values 1024,
   second document type and table variant of row 1 -1, everything else 0, blocks null.
   0, or ZAV_DEFAULT_NO_RECORD. */
ZAV_API uint32_t ZAV_GetDefaultValue(ParameterRecord* record);

/* The output colour codes of an ink set without an instance (docs/ink-sets.md; black stays 0).
   out receives up to 12 bytes; the result is their count, 0 when the ink set is unknown, a code is
   0xFF or memory fails. Only the allocate and free entries of callbacks are used, and only inside
   the call. */
ZAV_API uint32_t ZAV_GetOutputColorOrderRough(uint32_t inkSet, uint8_t out[12],
                                              const ClientCallbacks* callbacks);

/* Creates an instance for one print configuration. The records, the blocks of record and the
   callback table are copied (record may be null for the defaults). modeBits: ZAV_MODE_.... Every
   resource is fetched, copied or unpacked, and released before the call returns.
   0 with *out the instance; ZAV_CREATE_REFUSED with nothing made; ZAV_CREATE_BUILD_FAILED with *out
   a half-built instance that every other export refuses: delete it. Neither code says why; the
   fetches show how far creation got (docs/driver-guide.md, "Why creation failed"). */
ZAV_API uint32_t ZAV_CreateInstance(EngineInstance** out, const InputFormat* input,
                                    const OutputFormat* output, const ParameterRecord* record,
                                    const ClientCallbacks* callbacks, uint32_t modeBits);

/* Frees every block of the instance, the instance itself included. Null is accepted.
   0, or ZAV_DELETE_NO_POOL. */
ZAV_API uint32_t ZAV_DeleteInstance(EngineInstance* instance);

/* Registers the tone-table callback (the record is copied), asked once a halftoned line for a
   256-entry table per (ink, switch value) pair; each table bends that ink's dot amounts for the
   line. A null callback or function unregisters it: the host's tables are not read again, and may
   go, but the dot amounts last built from them stay in force until a callback is set again.
   0, ZAV_DVM_NO_INSTANCE, ZAV_DVM_NOT_READY, ZAV_DVM_NO_STAGE. */
ZAV_API uint32_t ZAV_SetDVMFunc(EngineInstance* instance, const DvmCallback* callback);

/* Starts a page. positions, when given, is {n, line 1, ..., line n}: the ascending line numbers
   (the first >= 0) at which the next screen set of the matrix-id table takes over, n at most the
   screen sets less one (any n with one set, which ignores them); it is copied. Null keeps the
   previous page's list. Restarts the noise of error diffusion. Bands need no ZAV_StartPage: see
   ZAV_Halftone. 0, ZAV_START_NO_INSTANCE, ZAV_START_NOT_READY, ZAV_START_REFUSED. */
ZAV_API uint32_t ZAV_StartPage(EngineInstance* instance, const int32_t* positions);

/* Separates and halftones lines firstLine .. firstLine + lines - 1 (lines 1 or 2), width pixels
   from pixel x (all >= 0, x + width <= maxWidth).
   Input: inputRows[line x channels + channel] points at pixel 0 of that channel line (3, 4, or one
   channel an ink in plane order, where a null one leaves that ink's rows alone); pixel i lies
   i x pixelStride samples on. attributeRows[line] is read only with an attribute plane.
   Output: outputRows[(lines x layer + line) x n + p] is the row of halftone plane p of n
   (docs/ink-sets.md); layer is 0, as the engine's switch table gives every line one layer. A row
   holds ZAV_GetOutputBufferSize bytes, the first dot of a byte in its top bits. Only the bytes of
   the span's dots are written, paper as 0, so rows need no clearing: in the last byte the dots
   after the span are cleared, in the first the dots before it are kept by screening and cleared by
   diffusion. A null row is skipped. *anyDot, when given, becomes 1 when a dot was set.
   Pages: no page call is needed, before ZAV_StartPage or after ZAV_EndPage alike. Screening
   depends only on the line number and x; diffusion carries its errors to line L + 1 and starts
   afresh, from a line's own noise, after any other line (a new page, a gap, lines out of order).
   0, ZAV_HALFTONE_NO_INSTANCE or ZAV_HALFTONE_FAILED; a failed band may have written some rows and
   counted their dots. */
ZAV_API uint32_t ZAV_Halftone(EngineInstance* instance, uint8_t** outputRows, uint32_t* anyDot,
                              const void* const* inputRows, const uint8_t* const* attributeRows,
                              int32_t width, int32_t x, uint32_t lines, int32_t firstLine);

/* Checks its argument only: 0, or ZAV_END_NO_INSTANCE. */
ZAV_API uint32_t ZAV_EndPage(EngineInstance* instance);

/* The output colour codes of the instance's ink set into out (up to 12), black as the mode row's
   ink_set number (docs/ink-sets.md); the result is the count, 0 on failure. */
ZAV_API uint32_t ZAV_GetOutputColorOrder(EngineInstance* instance, uint8_t out[12]);

/* The byte size of one dot row of ZAV_Halftone, for each output colour (up to 12 entries, all the
   same): maxWidth times the scale, rounded up to a multiple of 8 dots, at 8 / bits dots a byte.
   0, ZAV_BUFFER_NO_ARGUMENT, ZAV_BUFFER_NOT_READY, ZAV_BUFFER_NO_INKS, ZAV_BUFFER_NO_ROWS. */
ZAV_API uint32_t ZAV_GetOutputBufferSize(EngineInstance* instance, uint32_t out[12]);

/* Dots printed since the last read: out[3i + k] counts the dots of code k + 1 (small, medium,
   large) of output colour i, each divided by 10^exponent (exponent 0..9) and rounded half up; a
   count above 32 bits reads 0xFFFFFFFF. Reading clears the counters; pages do not. 0,
   ZAV_COUNT_NO_ARGUMENT, ZAV_COUNT_NO_COUNTERS, ZAV_COUNT_BAD_EXPONENT, ZAV_COUNT_OVERFLOW (every
   value is still written). */
ZAV_API uint32_t ZAV_GetDotCount(EngineInstance* instance, uint32_t out[36], uint32_t exponent);

/* The same counts in 64 bits. 0, ZAV_COUNT64_NO_ARGUMENT, ZAV_COUNT64_NO_COUNTERS. */
ZAV_API uint32_t ZAV_GetDotCount64(EngineInstance* instance, uint64_t out[36]);

/* The address and size of the table blob built under ZAV_MODE_SLUT (docs/blobs.md). The address
   is a 64-bit integer so that the export's layout is fixed whatever a pointer is; read it as
   (const uint8_t*)(uintptr_t)address. The blob belongs to the instance and lives until its
   deletion. 0, ZAV_SLUT_NO_INSTANCE, ZAV_SLUT_NOT_READY, ZAV_SLUT_NONE. */
ZAV_API uint32_t ZAV_GetSlut(EngineInstance* instance, uint64_t* address, uint32_t* size);

/* Replaces the stored switching positions, in place and at any time, with a list {n, lines...} of
   the same count, copied; a refused list leaves the stored one.
   0, ZAV_RESET_NO_INSTANCE, ZAV_RESET_REFUSED. */
ZAV_API uint32_t ZAV_ResetSwitchingPos(EngineInstance* instance, const int32_t* positions);

/* Separates one or two lines as ZAV_Halftone does and copies the separated planes instead of
   halftoning them: outputRows[line x planes + plane], planes the set's inks in plane order
   (docs/ink-sets.md), receives one ink level a byte at the output positions of the span; the
   grey-level stage (document type 7) writes 16-bit little-endian values, two bytes a position. So a
   row holds maxWidth times the scale positions (half of maxWidth rounded up for ZAV_SCALE_HALF).
   *writtenStart and *writtenCount give the written range (in bytes for 16-bit values); nothing
   else is written, and a null row is skipped. Not for plane input.
   0, ZAV_CONVERT_NO_INSTANCE, ZAV_CONVERT_FAILED. */
ZAV_API uint32_t ZAV_ConvertColor(EngineInstance* instance, uint8_t** outputRows,
                                  uint32_t* writtenStart, uint32_t* writtenCount,
                                  const void* const* inputRows, const uint8_t* const* attributeRows,
                                  int32_t width, int32_t x, uint32_t lines, int32_t firstLine);

#ifdef __cplusplus
}
#endif

#endif /* ZAV_H */
