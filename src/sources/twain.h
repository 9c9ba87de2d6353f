#pragma once
/* The scanner interface between the program and its data source manager: the
 * types, codes and entry point both sides use. Plain C so that a manager
 * written in either language can include it. Records are packed on 2-byte
 * boundaries, as the interface lays them out everywhere.
 *
 * Memory handles (the capability container, the transferred image) are
 * blocks of platform/global_memory.h: the side that receives a handle frees it. */
#include <stdint.h>

#ifdef _WIN32
#  define TW_EXPORT __declspec(dllexport)
#  define TW_CALL __stdcall
#else
#  define TW_EXPORT __attribute__((visibility("default")))
#  define TW_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint8_t TW_UINT8;
typedef uint16_t TW_UINT16;
typedef uint32_t TW_UINT32;
typedef int16_t TW_INT16;
typedef int32_t TW_INT32;
typedef uint16_t TW_BOOL;
typedef char TW_STR32[34]; /* 32 characters, a NUL, one spare byte */
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;

#pragma pack(push, 2)

typedef struct {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
} TW_VERSION;

typedef struct {
    TW_UINT32 Id; /* given by the manager; 0 asks for one */
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
} TW_IDENTITY;

typedef struct {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent; /* the program's main window (a QWidget* here) */
} TW_USERINTERFACE;

typedef struct {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer; /* a global memory block holding the container */
} TW_CAPABILITY;

typedef struct {
    TW_UINT16 ItemType;
    TW_UINT32 Item;
} TW_ONEVALUE;

typedef struct {
    TW_MEMREF pEvent; /* the program's message (a VLM_MSG here) */
    TW_UINT16 TWMessage; /* set by the source */
} TW_EVENT;

typedef struct {
    TW_UINT16 Count; /* images still to come; 0xFFFF: an unknown number */
    TW_UINT32 EOJ;
} TW_PENDINGXFERS;

#pragma pack(pop)

/* Data groups. */
#define DG_CONTROL 0x0001UL
#define DG_IMAGE 0x0002UL

/* Data argument types. */
#define DAT_CAPABILITY 0x0001
#define DAT_EVENT 0x0002
#define DAT_IDENTITY 0x0003
#define DAT_PARENT 0x0004
#define DAT_PENDINGXFERS 0x0005
#define DAT_USERINTERFACE 0x0009
#define DAT_IMAGENATIVEXFER 0x0104

/* Messages. */
#define MSG_NULL 0x0000
#define MSG_GET 0x0001
#define MSG_GETDEFAULT 0x0003
#define MSG_SET 0x0006
#define MSG_XFERREADY 0x0101
#define MSG_CLOSEDSREQ 0x0102
#define MSG_OPENDSM 0x0301
#define MSG_CLOSEDSM 0x0302
#define MSG_OPENDS 0x0401
#define MSG_CLOSEDS 0x0402
#define MSG_USERSELECT 0x0403
#define MSG_DISABLEDS 0x0501
#define MSG_ENABLEDS 0x0502
#define MSG_PROCESSEVENT 0x0601
#define MSG_ENDXFER 0x0701

/* Return codes. */
#define TWRC_SUCCESS 0
#define TWRC_FAILURE 1
#define TWRC_CHECKSTATUS 2
#define TWRC_CANCEL 3
#define TWRC_DSEVENT 4
#define TWRC_NOTDSEVENT 5
#define TWRC_XFERDONE 6

/* Capabilities, containers and their items. */
#define ICAP_XFERMECH 0x0103
#define TWON_ONEVALUE 5
#define TWON_DONTCARE8 0xFF
#define TWTY_UINT16 0x0004
#define TWSX_NATIVE 0

/* Identity values. */
#define TWLG_USA 13
#define TWCY_USA 1
#define TWON_PROTOCOLMAJOR 1
#define TWON_PROTOCOLMINOR 5

/* The manager's one entry point, exported under this name. */
typedef TW_UINT16(TW_CALL* DSMENTRYPROC)(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 DG, TW_UINT16 DAT,
                                          TW_UINT16 MSG, TW_MEMREF pData);
#define TW_DSM_ENTRY_NAME "DSM_Entry"

/* The message the program hands to the manager with MSG_PROCESSEVENT. Its
 * loop runs the toolkit's events itself; each turn it hands the manager one
 * VLM_MSG with message 0 (WM_NULL), asking whether the source has a notice
 * waiting. */
typedef struct {
    void* hwnd;
    unsigned int message;
    uintptr_t wParam;
    intptr_t lParam;
} VLM_MSG;

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus
static_assert(sizeof(TW_ONEVALUE) == 6, "TW_ONEVALUE is 6 bytes");
static_assert(sizeof(TW_STR32) == 34, "TW_STR32 is 34 bytes");
#endif
