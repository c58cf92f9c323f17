/* Runs a Game Boy ROM in mGBA's core, headless, and writes its screen after the frames and
   presses a script gives, as a binary PPM of 160 x 144:
     run_rom ROM MODEL SCRIPT OUT.ppm
   MODEL is DMG (a Game Boy) or CGB (a Game Boy Color). SCRIPT is steps separated by spaces,
   each FRAMES or FRAMES:KEYS, KEYS letters of the buttons held for those frames: a b s(elect)
   S(tart) r(ight) l(eft) u(p) d(own); "60 30:r 1:a 10" waits 60 frames, holds right for 30,
   presses A for one, waits 10. */
#define _POSIX_C_SOURCE 200809L
#include <limits.h>

#include <stdarg.h>

#include <mgba/core/config.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba-util/vfs.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static uint32_t keys_of(const char* letters) {
    static const char order[] = "absSrlud"; /* the core's key numbers, 0 to 7 */
    uint32_t keys = 0;
    for (; *letters; ++letters) {
        const char* at = strchr(order, *letters);
        if (at) {
            keys |= 1u << (at - order);
        }
    }
    return keys;
}

/* The core's own notes (a write to a cartridge without banks, ...) are not the test's. */
static void quiet(struct mLogger* logger, int category, enum mLogLevel level, const char* format,
                  va_list args) {
    (void)logger;
    (void)category;
    (void)level;
    (void)format;
    (void)args;
}

int main(int argc, char** argv) {
    static struct mLogger logger = {quiet, NULL};
    mLogSetDefaultLogger(&logger);
    if (argc != 5) {
        fputs("usage: run_rom ROM DMG|CGB SCRIPT OUT.ppm\n", stderr);
        return 2;
    }
    struct mCore* core = mCoreFind(argv[1]);
    if (!core || !core->init(core)) {
        fputs("run_rom: no core for the ROM\n", stderr);
        return 1;
    }
    mCoreInitConfig(core, NULL);
    /* The model, whatever the cartridge says it was made for. */
    mCoreConfigSetValue(&core->config, "gb.model", argv[2]);
    mCoreConfigSetValue(&core->config, "sgb.model", argv[2]);
    mCoreConfigSetValue(&core->config, "cgb.model", argv[2]);
    mCoreConfigSetValue(&core->config, "cgb.hybridModel", argv[2]);
    mCoreConfigSetValue(&core->config, "sgb.borders", "0");
    core->loadConfig(core, &core->config);
    unsigned width = 0, height = 0;
    core->desiredVideoDimensions(core, &width, &height);
    color_t* screen = calloc((size_t)width * height, sizeof *screen);
    core->setVideoBuffer(core, screen, width);
    if (!mCoreLoadFile(core, argv[1])) {
        fputs("run_rom: the ROM does not load\n", stderr);
        return 1;
    }
    core->reset(core);
    char* script = strdup(argv[3]);
    for (char* step = strtok(script, " "); step; step = strtok(NULL, " ")) {
        const char* colon = strchr(step, ':');
        core->setKeys(core, colon ? keys_of(colon + 1) : 0);
        for (long frames = strtol(step, NULL, 10); frames > 0; --frames) {
            core->runFrame(core);
        }
    }
    FILE* out = fopen(argv[4], "wb");
    if (!out) {
        return 1;
    }
    fprintf(out, "P6\n%u %u\n255\n", width, height);
    for (unsigned p = 0; p < width * height; ++p) {
        const uint32_t c = screen[p]; /* red in the low byte */
        const unsigned char rgb[3] = {(unsigned char)c, (unsigned char)(c >> 8), (unsigned char)(c >> 16)};
        fwrite(rgb, 1, 3, out);
    }
    fclose(out);
    mCoreConfigDeinit(&core->config); // the settings set above are the config's to free
    core->deinit(core);
    free(screen);
    free(script);
    return 0;
}
