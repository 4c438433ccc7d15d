/* The interface of a plug-in object library: a Linux shared library that a
 * game names in its settings ("DLLObject[n]=library,class"). The engine loads
 * it only when the player starts it with --allow-plugins. Every entry below
 * must be exported with C linkage except ObjectTimeMove, which is never called.
 * Texts are Shift-JIS. */
#ifndef VEL_PLUGIN_H
#define VEL_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The command buffer handed to ObjectOP: zero-filled, the command word as the
 * script wrote it (its leading backslash included, letters in their case) cut
 * at a character boundary to leave room for its terminating zero. */
#define VEL_PLUGIN_COMMAND_BYTES 256
#define VEL_PLUGIN_SLOTS 8
#define VEL_PLUGIN_TEXT_BYTES 256

/* The record a script's plug-in command passes as ObjectOP's argument (its
 * address): slot n holds the integer and the text of the command's item n + 1
 * (zero and empty for an absent item), the answers come back in it when
 * ObjectOP returns 2 (0: not the plug-in's command, 1: done; any other answer
 * counts as done). Answers of 0 and empty texts leave the script's results
 * cleared. A text slot may be left without a terminator; the engine reads at
 * most 255 bytes of it, whole characters only. */
typedef struct VelPluginExchange {
  int32_t values[VEL_PLUGIN_SLOTS];
  char texts[VEL_PLUGIN_SLOTS][VEL_PLUGIN_TEXT_BYTES];
} VelPluginExchange;

void _DLLInitialize(void);
void _DLLFinalize(void);
int32_t ObjectCreate(void);
void ObjectDestroy(int32_t handle);
void ObjectInit(int32_t handle);
void ObjectTimeMove(int32_t handle);
int32_t ObjectOP(int32_t handle, const char* command, intptr_t argument);

#ifdef __cplusplus
}
#endif

#endif
