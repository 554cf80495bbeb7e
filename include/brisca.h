/* libbrisca: the emulator as a library. Many consoles in one process, each a
 * value of its own: distinct consoles may be used from distinct threads at
 * once (one thread at a time per console). Nothing here draws a window or
 * opens a sound device; pictures and sound stay in the console for the
 * caller to read.
 *
 * Every call that can fail returns 0 on success and -1 on failure; the
 * failure's reason, in the words the program uses, is then brisca_error(c)
 * (or, for a failed open, the text written to `error`).
 */
#ifndef BRISCA_H
#define BRISCA_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BRISCA_VERSION_MAJOR 0
#define BRISCA_VERSION_MINOR 1
#define BRISCA_VERSION_PATCH 0

/* The library's version as major * 10000 + minor * 100 + patch. */
int brisca_version(void);

typedef struct brisca_console brisca_console;

/* The NES button byte of a controller port: A, B, Select, Start, Up, Down,
 * Left, Right from bit 0. */
enum {
    BRISCA_A = 0x01,
    BRISCA_B = 0x02,
    BRISCA_SELECT = 0x04,
    BRISCA_START = 0x08,
    BRISCA_UP = 0x10,
    BRISCA_DOWN = 0x20,
    BRISCA_LEFT = 0x40,
    BRISCA_RIGHT = 0x80
};

enum {
    BRISCA_WIDTH = 256,         /* the picture's width */
    BRISCA_HEIGHT = 240,        /* and height, every line the console draws */
    BRISCA_RAM_SIZE = 0x800,    /* CPU $0000-$07FF */
    BRISCA_WRAM_SIZE = 0x2000,  /* CPU $6000-$7FFF */
    BRISCA_SAMPLE_RATE = 44100, /* sound: 16-bit signed mono */
    BRISCA_MAX_SAMPLES = 734    /* the most samples one frame holds */
};

/* A console with an image loaded and powered on, from an iNES file (battery
 * RAM is read from nothing beside it: see brisca_battery) or from memory.
 * Null on failure, with the reason in `error` (`error_size` bytes, null-
 * terminated; either may be 0). */
brisca_console* brisca_open_file(const char* path, char* error, size_t error_size);
brisca_console* brisca_open_memory(const void* data, size_t size, char* error, size_t error_size);
/* Null is ignored. */
void brisca_close(brisca_console* c);

/* The reason of the last failed call on this console. */
const char* brisca_error(const brisca_console* c);

/* The console's reset button. */
void brisca_reset(brisca_console* c);
/* The buttons held from the next frame on. */
void brisca_set_buttons(brisca_console* c, uint8_t port1, uint8_t port2);

/* Runs `frames` frames. Without `render` the picture is not converted
 * (the machine runs exactly the same); without `sound` the frame's sound is
 * not filtered or kept. */
void brisca_run(brisca_console* c, int frames, int render, int sound);
/* brisca_set_buttons and brisca_run in one call, for callers to whom each
 * call costs (an interpreter stepping frame by frame). */
void brisca_step(brisca_console* c, int frames, uint8_t port1, uint8_t port2, int render, int sound);

/* CPU RAM, writable; the $6000-$7FFF window as the CPU reads it (writing
 * there goes where a CPU write would: brisca_poke). */
uint8_t* brisca_ram(brisca_console* c);
const uint8_t* brisca_wram(const brisca_console* c);
/* A CPU address read without side effects (registers read as 0), and a
 * write as the CPU would make it. */
uint8_t brisca_peek(const brisca_console* c, uint16_t address);
void brisca_poke(brisca_console* c, uint16_t address, uint8_t value);

/* The last rendered frame, all 240 lines the console draws (the program
 * shows lines 8-231): as palette indices, 256 x 240 colour numbers 0-63
 * (grey applied as the console does, keeping a colour's row: $x0; emphasis
 * is the mask register's and shows in the RGB only; the backdrop of a line
 * with the background off is $0F, black), and as RGB, 3 bytes a pixel, the
 * colours the program's screenshot shows. Row by row; the buffers hold
 * BRISCA_WIDTH * BRISCA_HEIGHT (* 3) bytes. A line no rendered frame has
 * drawn is black. */
void brisca_indices(const brisca_console* c, uint8_t* out);
void brisca_rgb(const brisca_console* c, uint8_t* out);
/* The RGB of the 64 colour numbers under a mask register ($2001) value: its
 * grey bit 0 and emphasis bits 5-7 count. 64 * 3 bytes. */
void brisca_colours(const brisca_console* c, uint8_t mask, uint8_t* out);

/* The last frame's sound: the number of samples, the samples themselves at
 * *samples (valid until the next run). */
int brisca_audio(const brisca_console* c, const int16_t** samples);

/* Whole-machine states. The size is the same for every state of one image.
 * Saving fails when `size` is short; loading a damaged state, one of another
 * image or one the machine cannot reach fails and changes nothing. */
size_t brisca_state_size(brisca_console* c);
int brisca_save_state(brisca_console* c, void* out, size_t size);
int brisca_load_state(brisca_console* c, const void* data, size_t size);
/* A 64-bit hash of the whole-machine state, for determinism checks: equal
 * for equal states of one image (it may differ between library versions);
 * 0 when no state can be made. */
uint64_t brisca_state_hash(brisca_console* c);

/* Batches: each console runs `frames` frames with its own buttons (port 1
 * at buttons[2 * i], port 2 at buttons[2 * i + 1]; null: the buttons set
 * stay), the consoles shared out over `threads` threads (none is started
 * for 1 or fewer; a console may appear once); the copies fill `out`
 * console by console (count * BRISCA_RAM_SIZE, count * BRISCA_WIDTH *
 * BRISCA_HEIGHT * 3 bytes). */
void brisca_run_batch(brisca_console* const* consoles, int count, int frames, const uint8_t* buttons, int threads,
                      int render, int sound);

/* A pool of threads started once, for batches stepped again and again: the
 * same as brisca_run_batch with the pool's threads (the calling one among
 * them), without starting any. `threads` is how many share the consoles
 * (the calling thread included; 1 starts none); brisca_pool_threads says
 * how many were started (fewer when the system refused some); null when
 * none could be made. A pool runs one batch at a time. */
typedef struct brisca_pool brisca_pool;
brisca_pool* brisca_pool_open(int threads);
void brisca_pool_close(brisca_pool* pool);
int brisca_pool_threads(const brisca_pool* pool);
void brisca_pool_run(brisca_pool* pool, brisca_console* const* consoles, int count, int frames, const uint8_t* buttons,
                     int render, int sound);
void brisca_batch_ram(brisca_console* const* consoles, int count, uint8_t* out);
void brisca_batch_rgb(brisca_console* const* consoles, int count, uint8_t* out);

/* Battery RAM (the board's battery file's contents): its size (0 when the
 * board keeps none), a copy out, and new contents in (exactly that size). */
size_t brisca_battery_size(brisca_console* c);
int brisca_get_battery(brisca_console* c, void* out, size_t size);
int brisca_set_battery(brisca_console* c, const void* data, size_t size);

#ifdef __cplusplus
}
#endif

#endif
