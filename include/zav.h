/*
 * zav: colour separation and halftoning for inkjet printer drivers.
 *
 * The driver (the host) creates one engine instance per print configuration, hands it raster
 * lines band by band and gets back dot rows for up to twelve inks. Every export returns an
 * unsigned 32-bit code: 0 for success, otherwise a code from that export's own hundred (named
 * below). The two colour-order queries return a count instead, 0 on failure.
 *
 * Order of calls:
 *   ZAV_GetDefaultValue (optional) -> ZAV_CreateInstance -> ZAV_SetDVMFunc (optional)
 *   -> per page: ZAV_StartPage, bands (ZAV_Halftone or ZAV_ConvertColor),
 *      ZAV_ResetSwitchingPos (optional), ZAV_EndPage
 *   -> queries at any time after creation -> ZAV_DeleteInstance.
 *
 * Memory: the engine allocates nothing by itself. Every object of an instance is taken from the
 * host's allocate entry and handed back to its free entry by ZAV_DeleteInstance. Nothing the
 * host passes in is kept: records and their blocks are copied at creation, resources are copied
 * or unpacked and released at once.
 *
 * Threads: an instance must be used by one thread at a time. Separate instances may run on
 * separate threads.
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

/* Input codes (InputFormat.inputCode). */
enum {
  ZAV_INPUT_THREE_CHANNEL = 3, /* three channels a pixel, e.g. RGB */
  ZAV_INPUT_FOUR_CHANNEL = 4,  /* four channels a pixel, e.g. CMYK */
  ZAV_INPUT_ONE_PLANE = 101,   /* one plane a pixel; 104..112: code - 100 planes */
  ZAV_INPUT_PLANES_FIRST = 104,
  ZAV_INPUT_PLANES_LAST = 112
};

typedef struct InputFormat {
  uint32_t inputCode;       /* ZAV_INPUT_... */
  uint32_t bytesPerSample;  /* 1 or 2 */
  uint32_t pixelStride;     /* distance between pixels of a channel line, in samples */
  uint32_t attributeStride; /* distance between attribute bytes; 0 = no attribute plane */
  uint32_t maxWidth;        /* longest input line, in pixels */
} InputFormat;

/* Scale codes (OutputFormat.scaleCode): low 16 bits output pixels per input pixel, high 16 bits a
   divisor. */
enum {
  ZAV_SCALE_1 = 0x1,
  ZAV_SCALE_2 = 0x2,
  ZAV_SCALE_4 = 0x4,
  ZAV_SCALE_8 = 0x8,
  ZAV_SCALE_HALF = 0x20001 /* one output pixel per two input pixels */
};

typedef struct OutputFormat {
  uint32_t inkSet;   /* ink-set id; 0 selects the mono document type column */
  uint32_t media;    /* media index of the print-mode table */
  uint32_t docType;  /* document type index; 7 selects grey levels and dense planes */
  uint32_t subType;  /* subtype number */
  uint32_t halftone; /* halftone mode index; 5 and 6 diffuse errors */
  uint32_t hRes;     /* horizontal resolution */
  uint32_t vRes;     /* vertical resolution */
  uint32_t outBit;   /* output mode code: low 4 bits are the bits per dot */
  uint32_t reserved8;
  uint32_t scaleCode; /* ZAV_SCALE_... */
  uint32_t reserved10;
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

/* The host's thirteen entries. Entries 5 to 12 must be present; 0 and 1 are needed for any
   memory; 4 is a value handed back to fetch and release. */
typedef struct ClientCallbacks {
  ZAV_AllocateFn allocate;             /* 0: zero-filled memory of that size, or null */
  ZAV_FreeFn free;                     /* 1 */
  ZAV_FetchFn fetch;                   /* 2: a resource by (id, kind) and its size, or null */
  ZAV_ReleaseFn release;               /* 3: called once for every fetched resource */
  void* context;                       /* 4 */
  ZAV_CopyFn copy;                     /* 5 */
  void* reserved;                      /* 6: never called, must be non-null */
  ZAV_CompareFn compareMemory;         /* 7: 0 exactly when equal */
  ZAV_CopyStringFn copyString;         /* 8: copies the text with its terminator */
  ZAV_CompareStringsFn compareStrings; /* 9 */
  ZAV_CompareFn compareBytes;          /* 10 */
  ZAV_StringLengthFn stringLength;     /* 11: bytes before the terminator */
  ZAV_ToIntegerFn toInteger;           /* 12: the value of a text of decimal digits */
} ClientCallbacks;

/* Creation mode bits. */
enum {
  ZAV_MODE_HALFTONE = 1,      /* build everything that ZAV_Halftone and ZAV_ConvertColor need */
  ZAV_MODE_SLUT = 2,          /* build the table blob of ZAV_GetSlut */
  ZAV_MODE_PARAMETER_BLOB = 4 /* build the halftone-parameter blob */
};

/* The host's tone-table callback: Dvm in DvmRequest, DvmFunc, DvmCallback and ZAV_SetDVMFunc
   names it. The request is handed to it once a halftoned line. */
typedef struct DvmRequest {
  uint32_t pairCount; /* in: pairs asked for; out: pairs answered (at most 24) */
  uint32_t padding;
  uint32_t* pairs;         /* pair j: {ink id, switch value} at pairs[2j], pairs[2j + 1] */
  const uint32_t** tables; /* out: entry j points to 256 values on a scale of 4096 */
} DvmRequest;

typedef uint32_t (*DvmFunc)(void* context, DvmRequest* request);

typedef struct DvmCallback {
  DvmFunc function;
  void* context;
} DvmCallback;

typedef struct EngineInstance EngineInstance;

/* ---- Result codes --------------------------------------------------------------------------- */

enum {
  ZAV_OK = 0,
  ZAV_DEFAULT_NO_RECORD = 101,
  ZAV_CREATE_REFUSED = 201,      /* nothing was made; *out is null or untouched */
  ZAV_CREATE_BUILD_FAILED = 202, /* *out holds a half-built instance: delete it */
  ZAV_DVM_NO_INSTANCE = 301,
  ZAV_DVM_NO_STAGE = 302,
  ZAV_DVM_NOT_READY = 303,
  ZAV_RESET_NO_INSTANCE = 501,
  ZAV_RESET_REFUSED = 502,
  ZAV_START_NO_INSTANCE = 601,
  ZAV_START_REFUSED = 602,
  ZAV_START_NOT_READY = 603,
  ZAV_HALFTONE_NO_INSTANCE = 701,
  ZAV_HALFTONE_FAILED = 702,
  ZAV_CONVERT_NO_INSTANCE = 801,
  ZAV_CONVERT_FAILED = 802,
  ZAV_END_NO_INSTANCE = 901,
  ZAV_BUFFER_NO_ARGUMENT = 1001,
  ZAV_BUFFER_NO_INKS = 1002,
  ZAV_BUFFER_NO_ROWS = 1003,
  ZAV_BUFFER_NOT_READY = 1004,
  ZAV_COUNT_NO_ARGUMENT = 1201,
  ZAV_COUNT_NO_COUNTERS = 1202,
  ZAV_COUNT_BAD_EXPONENT = 1203,
  ZAV_COUNT_OVERFLOW = 1204,
  ZAV_COUNT64_NO_ARGUMENT = 1301,
  ZAV_COUNT64_NO_COUNTERS = 1302,
  ZAV_SLUT_NO_INSTANCE = 1401,
  ZAV_SLUT_NONE = 1402,
  ZAV_SLUT_NOT_READY = 1403,
  ZAV_DELETE_NO_POOL = 3101
};

/* ---- Exports -------------------------------------------------------------------------------- */

/* Writes the defaults over all 148 bytes of *record: word 0 -1, word 9 220, per-plane values 1024,
   second document type and table variant of row 1 -1, everything else 0, blocks null.
   0, or ZAV_DEFAULT_NO_RECORD. */
ZAV_API uint32_t ZAV_GetDefaultValue(ParameterRecord* record);

/* The output colour codes of an ink set without an instance. out receives up to 12 bytes; the
   result is their count, 0 when the ink set is unknown, a code is 0xFF or memory fails. Only the
   allocate and free entries of callbacks are used. */
ZAV_API uint32_t ZAV_GetOutputColorOrderRough(uint32_t inkSet, uint8_t out[12],
                                              const ClientCallbacks* callbacks);

/* Creates an instance for one print configuration. The records are copied (record may be null for
   the defaults); callbacks entries 5 to 12 must be present. modeBits: ZAV_MODE_.... Every resource
   is fetched, copied or unpacked, and released before the call returns.
   0 with *out the instance; ZAV_CREATE_REFUSED with nothing made; ZAV_CREATE_BUILD_FAILED with *out
   a half-built instance that only ZAV_DeleteInstance and the queries accept. */
ZAV_API uint32_t ZAV_CreateInstance(EngineInstance** out, const InputFormat* input,
                                    const OutputFormat* output, const ParameterRecord* record,
                                    const ClientCallbacks* callbacks, uint32_t modeBits);

/* Frees every block of the instance, the instance itself included. Null is accepted.
   0, or ZAV_DELETE_NO_POOL. */
ZAV_API uint32_t ZAV_DeleteInstance(EngineInstance* instance);

/* Registers the tone-table callback, asked once a halftoned line for a 256-entry table per
   (ink, switch value) pair; a null callback or function unregisters it (the last tables stay in
   force). 0, ZAV_DVM_NO_INSTANCE, ZAV_DVM_NOT_READY, ZAV_DVM_NO_STAGE. */
ZAV_API uint32_t ZAV_SetDVMFunc(EngineInstance* instance, const DvmCallback* callback);

/* Starts a page. positions, when given, is {n, line 1, ..., line n}: the ascending line numbers at
   which the screen set changes; it is copied. Restarts the noise of error diffusion.
   0, ZAV_START_NO_INSTANCE, ZAV_START_NOT_READY, ZAV_START_REFUSED. */
ZAV_API uint32_t ZAV_StartPage(EngineInstance* instance, const int32_t* positions);

/* Separates and halftones one or two lines (lines = 1 or 2) of width pixels from pixel x.
   inputRows[line x channels + channel] is the address of pixel 0 of that channel line (channels 3,
   4, or one per ink for plane input); pixel i lies i x pixelStride samples further.
   attributeRows[line] is read only with an attribute plane. outputRows[(lines x layer + line) x
   planes + plane] receives 1- or 2-bit dots, the first dot in the top bits; ZAV_GetOutputBufferSize
   gives each row's size. *anyDot becomes 1 when a dot was set. firstLine numbers the band's first
   line on the page. 0, ZAV_HALFTONE_NO_INSTANCE or ZAV_HALFTONE_FAILED (nothing is kept from a
   failed band; the instance stays usable). */
ZAV_API uint32_t ZAV_Halftone(EngineInstance* instance, uint8_t** outputRows, uint32_t* anyDot,
                              const void* const* inputRows, const uint8_t* const* attributeRows,
                              int32_t width, int32_t x, uint32_t lines, int32_t firstLine);

/* Checks its argument only: 0, or ZAV_END_NO_INSTANCE. */
ZAV_API uint32_t ZAV_EndPage(EngineInstance* instance);

/* The output colour codes of the instance's ink set into out (up to 12); the result is the count,
   0 on failure. */
ZAV_API uint32_t ZAV_GetOutputColorOrder(EngineInstance* instance, uint8_t out[12]);

/* The byte size of one output row, for each output colour (up to 12 entries).
   0, ZAV_BUFFER_NO_ARGUMENT, ZAV_BUFFER_NOT_READY, ZAV_BUFFER_NO_INKS, ZAV_BUFFER_NO_ROWS. */
ZAV_API uint32_t ZAV_GetOutputBufferSize(EngineInstance* instance, uint32_t out[12]);

/* Dots printed since the last read, three sizes per output colour, each divided by 10^exponent
   (exponent 0..9) and rounded half up; a count above 32 bits reads 0xFFFFFFFF. Reading clears the
   counters. 0, ZAV_COUNT_NO_ARGUMENT, ZAV_COUNT_NO_COUNTERS, ZAV_COUNT_BAD_EXPONENT,
   ZAV_COUNT_OVERFLOW (every value is still written). */
ZAV_API uint32_t ZAV_GetDotCount(EngineInstance* instance, uint32_t out[36], uint32_t exponent);

/* The same counts in 64 bits. 0, ZAV_COUNT64_NO_ARGUMENT, ZAV_COUNT64_NO_COUNTERS. */
ZAV_API uint32_t ZAV_GetDotCount64(EngineInstance* instance, uint64_t out[36]);

/* The address and size of the table blob built under ZAV_MODE_SLUT. The blob belongs to the
   instance and lives until its deletion. 0, ZAV_SLUT_NO_INSTANCE, ZAV_SLUT_NOT_READY,
   ZAV_SLUT_NONE. */
ZAV_API uint32_t ZAV_GetSlut(EngineInstance* instance, uint64_t* address, uint32_t* size);

/* Replaces the stored switching positions with a list {n, lines...} of the same count; a refused
   list leaves the stored one. 0, ZAV_RESET_NO_INSTANCE, ZAV_RESET_REFUSED. */
ZAV_API uint32_t ZAV_ResetSwitchingPos(EngineInstance* instance, const int32_t* positions);

/* Separates one or two lines as ZAV_Halftone does and copies the separated planes instead of
   halftoning them: outputRows[line x planes + plane] receives samples at the same positions as the
   plane line (8-bit; the grey-level stage writes 16-bit little-endian values). *writtenStart and
   *writtenCount give the written range (in bytes for 16-bit values). Not for plane input.
   0, ZAV_CONVERT_NO_INSTANCE, ZAV_CONVERT_FAILED. */
ZAV_API uint32_t ZAV_ConvertColor(EngineInstance* instance, uint8_t** outputRows,
                                  uint32_t* writtenStart, uint32_t* writtenCount,
                                  const void* const* inputRows, const uint8_t* const* attributeRows,
                                  int32_t width, int32_t x, uint32_t lines, int32_t firstLine);

#ifdef __cplusplus
}
#endif

#endif /* ZAV_H */
