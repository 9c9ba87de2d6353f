#pragma once
/* The import-filter interface between the plug-in host and the .spi modules.
 * Plain C so that a plug-in written in either language can include it.
 *
 * A module exports three functions. The handles GetPicture leaves behind are
 * blocks from malloc (local-memory handles on Windows); the host frees both.
 * All texts are 8-bit, file names in the system's encoding. */
#include <stdint.h>

#ifdef _WIN32
#  define SPI_EXPORT __declspec(dllexport)
#  ifdef _WIN64
#    define SPI_CALL
#  else
#    define SPI_CALL __stdcall
#  endif
#else
#  define SPI_EXPORT __attribute__((visibility("default")))
#  define SPI_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* SPI_HANDLE;

/* Called by a plug-in while it reads; a non-zero answer asks it to stop. */
typedef int(SPI_CALL* SPI_PROGRESS)(int nNum, int nDenom, long lData);

/* API version an import filter reports for info 0. */
#define SPI_VERSION_IMPORT "00IN"
/* The head of the file that IsSupported sees. */
#define SPI_HEAD_SIZE 2048

/* GetPicture's flag: where the input lies (low three bits). */
#define SPI_INPUT_MASK 7u
#define SPI_INPUT_FILE 0u   /* buf is a file name, len the offset to read from */
#define SPI_INPUT_MEMORY 1u /* buf is the data, len its size in bytes */

/* GetPicture's results. */
#define SPI_SUCCESS 0
#define SPI_NO_FUNCTION (-1)
#define SPI_ABORT 1
#define SPI_NOT_SUPPORTED 2
#define SPI_BROKEN_DATA 3
#define SPI_NO_MEMORY 4
#define SPI_MEMORY_ERROR 5
#define SPI_FILE_READ_ERROR 6
#define SPI_OTHER_ERROR 8

/* Writes text number infono into buf (at most buflen bytes with its NUL) and
 * returns the characters written, 0 for an unknown number. Info 0 is the API
 * version, 1 the plug-in's name, 2n + 2 and 2n + 3 a file pattern and its
 * description. */
typedef int(SPI_CALL* SPI_GETPLUGININFO)(int infono, char* buf, int buflen);

/* Non-zero if the plug-in reads the file. dw holds the address of a buffer of
 * SPI_HEAD_SIZE bytes with the beginning of the file, zero-filled behind a
 * shorter file. The original interface passes a 32-bit word here, which cannot
 * carry an address on a 64-bit system, so the word is pointer-sized. */
typedef int(SPI_CALL* SPI_ISSUPPORTED)(char* filename, uintptr_t dw);

/* Reads a picture and leaves a BITMAPINFO block (header and colour table) in
 * *pHBInfo and the rows, bottom row first, in *pHBm; 0 on success. */
typedef int(SPI_CALL* SPI_GETPICTURE)(char* buf, long len, unsigned int flag, SPI_HANDLE* pHBInfo,
                                      SPI_HANDLE* pHBm, SPI_PROGRESS lpProgressCallback, long lData);

SPI_EXPORT int SPI_CALL GetPluginInfo(int infono, char* buf, int buflen);
SPI_EXPORT int SPI_CALL IsSupported(char* filename, uintptr_t dw);
SPI_EXPORT int SPI_CALL GetPicture(char* buf, long len, unsigned int flag, SPI_HANDLE* pHBInfo, SPI_HANDLE* pHBm,
                                   SPI_PROGRESS lpProgressCallback, long lData);

#ifdef __cplusplus
}
#endif
