/* One page through zav: a driver whose resources are files DIR/ID.KIND. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zav.h>

enum { WIDTH = 1024, LINES = 256 };

static void* Allocate(uint32_t bytes, uint32_t one) { return calloc(bytes, one); }
static void Copy(void* to, const void* from, uint32_t n) { memcpy(to, from, n); }
static int32_t Compare(const void* a, const void* b, uint32_t n) { return memcmp(a, b, n); }
static char* CopyString(char* to, const char* from) { return strcpy(to, from); }
static int32_t CompareStrings(const char* a, const char* b) { return strcmp(a, b); }
static uint64_t Length(const char* text) { return strlen(text); }
static int32_t ToInteger(const char* text) { return atoi(text); }

/* The engine asks for a resource by (id, kind) and hands it back with Release. */
static void* Fetch(void* dir, uint32_t* size, uint32_t id, uint32_t kind) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%u.%u", (const char*)dir, id, kind);
  FILE* file = fopen(path, "rb");
  if (!file) return NULL;
  fseek(file, 0, SEEK_END);
  long length = ftell(file);
  rewind(file);
  void* bytes = length > 0 ? malloc((size_t)length) : NULL;
  if (bytes && fread(bytes, 1, (size_t)length, file) != (size_t)length) bytes = (free(bytes), NULL);
  fclose(file);
  *size = (uint32_t)length;
  return bytes;
}
static void Release(void* dir, void* bytes) {
  (void)dir;
  free(bytes);
}

int main(int argc, char** argv) {
  if (argc != 2) return fprintf(stderr, "usage: page RESOURCE-DIR\n"), 2;
  ClientCallbacks callbacks = {
      .allocate = Allocate,
      .free = free,
      .fetch = Fetch,
      .release = Release,
      .context = argv[1], /* handed to Fetch and Release */
      .copy = Copy,
      .reserved = argv, /* never called; any pointer but null */
      .compareMemory = Compare,
      .copyString = CopyString,
      .compareStrings = CompareStrings,
      .compareBytes = Compare,
      .stringLength = Length,
      .toInteger = ToInteger,
  };
  /* RGB of 8 bits a sample, interleaved, in lines of up to WIDTH pixels. */
  InputFormat input = {.inputCode = ZAV_INPUT_THREE_CHANNEL,
                       .bytesPerSample = 1,
                       .pixelStride = 3,
                       .maxWidth = WIDTH};
  /* Ink set 1 (cyan, magenta, yellow, black) on media 0, screening (halftone mode 3), 600 dpi,
     2 bits a dot, one dot a pixel. */
  OutputFormat output = {
      .inkSet = 1, .halftone = 3, .hRes = 600, .vRes = 600, .outBit = 2, .scaleCode = ZAV_SCALE_1};

  EngineInstance* instance = NULL;
  uint32_t code =
      ZAV_CreateInstance(&instance, &input, &output, NULL, &callbacks, ZAV_MODE_HALFTONE);
  if (code != ZAV_OK) {
    fprintf(stderr, "creation failed: %u\n", code);
    ZAV_DeleteInstance(instance); /* a half-built instance (202) is deleted too */
    return 1;
  }
  uint8_t colours[12];
  uint32_t inks = ZAV_GetOutputColorOrder(instance, colours);
  uint32_t row_bytes[12];
  ZAV_GetOutputBufferSize(instance, row_bytes);

  static uint8_t rgb[WIDTH * 3];
  uint8_t* rows[12];
  for (uint32_t i = 0; i < inks; ++i) rows[i] = malloc(row_bytes[i]);
  ZAV_StartPage(instance, NULL);
  for (int32_t y = 0; y < LINES && code == ZAV_OK; ++y) {
    for (int x = 0; x < WIDTH; ++x) /* a grey ramp from paper to black */
      memset(&rgb[3 * x], 255 - x * 255 / (WIDTH - 1), 3);
    const void* channels[3] = {rgb, rgb + 1, rgb + 2}; /* one pointer a channel */
    uint32_t any_dot = 0;
    code = ZAV_Halftone(instance, rows, &any_dot, channels, NULL, WIDTH, 0, 1, y);
    /* rows[i] now holds line y of colour i: 4 dots a byte, the first in the top bits */
  }
  ZAV_EndPage(instance);

  uint64_t dots[36]; /* small, medium and large dots of each colour */
  ZAV_GetDotCount64(instance, dots);
  for (uint32_t i = 0; i < inks; ++i)
    printf("colour %u: %llu %llu %llu\n", colours[i], (unsigned long long)dots[3 * i],
           (unsigned long long)dots[3 * i + 1], (unsigned long long)dots[3 * i + 2]);
  for (uint32_t i = 0; i < inks; ++i) free(rows[i]);
  ZAV_DeleteInstance(instance);
  return code == ZAV_OK ? 0 : 1;
}
