// What the program needs of the machine: one window with a frame buffer,
// keys, mouse, clock, random numbers, terminal and numbered files.
// Nothing outside platform/ includes a window-system or operating-system header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// Window and frame buffer. Pixels are 0xAARRGGBB; the alpha byte is not shown.
bool OpenPixelWindow();                      // false when no display can be opened
void SetWindowTitle(const std::string& title);
void SetWindowIcon(const std::vector<uint32_t>& argb64x64);
void ClosePixelWindow();
uint32_t* FrameBuffer();                     // pixel (0, 0); rows of 640 pixels
void LockFrame();                            // nests; the screen is not refreshed while held
void UnlockFrame();                          // the last unlock sends the changed frame soon
// Holds the frame lock for as long as it lives, however the scope is left.
class FrameLock {
public:
    FrameLock() { LockFrame(); }
    ~FrameLock() { UnlockFrame(); }
    FrameLock(const FrameLock&) = delete;
    FrameLock& operator=(const FrameLock&) = delete;
};
bool FrameLocked();

// Drawing on the frame buffer; corners inclusive, clipped to the screen, usable outside a lock.
void DrawLine(int x1, int y1, int x2, int y2, uint32_t colour);
void DrawRect(int x1, int y1, int x2, int y2, uint32_t colour);
void FillRect(int x1, int y1, int x2, int y2, uint32_t colour);
void PlotPixel(int x, int y, uint32_t colour);
uint32_t ReadPixel(int x, int y);            // 0 outside the screen
void DrawBuiltinText(int x, int y, const std::string& text, uint32_t colour);  // transparent

struct ImageBuffer {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;            // rows top first
};
ImageBuffer CreateImage(int width, int height);
void CopyScreenToImage(ImageBuffer& image, int x, int y);
void DrawImage(const ImageBuffer& image, int x, int y);
void DrawImagePart(const ImageBuffer& image, int x, int y, int srcX, int srcY, int w, int h);

// Keys: one byte, or 0xFF and a scan code; "" when the queue is empty.
std::string ReadKey();
std::string WaitKey();
bool KeyWaiting();                           // a key is queued; takes nothing
bool KeyHeld(int scanCode);                  // kCtrlScanCode, kLeftShiftScanCode (key_codes.h)

struct MouseState {
    int x = -1, y = -1, wheel = -1, buttons = -1, clip = -1;  // all -1 outside or unfocused
};
MouseState ReadMouse();
// Reads never wait. A loop whose pass found nothing to do calls IdleWait: it returns at once while
// a key is queued (for a loop that read keys since its last wait), else at the next event since the
// last read or after `seconds` (at most 0.01).
void IdleWait(double seconds = 0.01);
// For a loop whose page ignores keys: drops the queued keys, then waits as IdleWait does.
void IdleWaitIgnoringKeys(double seconds = 0.01);

// An entry field reads only keys. A press made while one is open is the field's: once it closes,
// that press acts on nothing, and mouse reads show no button until every button is up.
void BeginKeyOnlyInput();
void EndKeyOnlyInput();
struct KeyOnlyInput {
    KeyOnlyInput() { BeginKeyOnlyInput(); }
    ~KeyOnlyInput() { EndKeyOnlyInput(); }
    KeyOnlyInput(const KeyOnlyInput&) = delete;
    KeyOnlyInput& operator=(const KeyOnlyInput&) = delete;
};

// Clock, random numbers, terminal, end of the program.
double ClockSeconds();
void SeedRandom(double seed);
double RandomUnit();                         // [0, 1)
enum TerminalColour { kGreen = 2, kLightGrey = 7, kBrightGreen = 10, kYellow = 14, kWhite = 15 };
void TerminalText(const std::string& text, int colour, bool lineEnd);
[[noreturn]] void EndProgram(int status);
std::string CommandLineText();               // the arguments joined by single blanks
std::string ExecutableDir();                 // without a trailing separator
char PathSeparator();
const char* PlatformName();                  // "GNU/Linux" or "Windows"

// Numbered files 1-255. Positions are 1-based; 0 means the current position.
// Calls return an error number, 0 for success.
enum class FileMode { ReadWrite, ReadOnly, Either, Create, CreateNew };
constexpr int kShortOpenFile = 100;
int FreeFileNumber();                        // lowest free number, 0 when none
int FileOpen(int number, const std::string& path, FileMode mode);
int FileClose(int number);
bool FileIsOpen(int number);
int FileRead(int number, uint64_t pos, void* buffer, size_t count, size_t* got);  // rest zero-filled
// FileRead at `pos` (1-based, not 0) that leaves the file's position alone, so that several threads
// may read one open file at once while none opens, closes or moves it.
int FileReadAt(int number, uint64_t pos, void* buffer, size_t count, size_t* got);
int FileWrite(int number, uint64_t pos, const void* buffer, size_t count);
int FileSetLength(int number, uint64_t length);
int FileSync(int number);
// Device and file number: two names with one identity reach one file. False when unknown.
struct FileIdentity {
    uint64_t device = 0, node = 0;
};
bool FileIdentityOf(int number, FileIdentity& identity);
int FileLock(int number);                    // exclusive, never waits; held until the file is closed
int DirectorySync(const std::string& dir);   // makes creations, renames and deletions in `dir` durable
int FileSyncData(int number);                // the bytes and the length, not the times
// Copies `count` bytes of `source` from position `from` to `dest` at `to`, in the kernel where it can.
// A source that ends early is an error; each step of up to kFileCopyStep bytes counts as one write.
// `syncNext`: the caller syncs `dest` next, so its writing to disk may start during the copy.
// `seen`, when given, is shown every piece of the bytes in order as they pass, so that they can be
// summed in the same pass (the copy then goes through a buffer).
constexpr uint64_t kFileCopyStep = 1024 * 1024;
struct CopyWatcher {
    virtual void Seen(const uint8_t* bytes, size_t count) = 0;
};
int FileCopy(int source, uint64_t from, int dest, uint64_t to, uint64_t count, bool syncNext,
             CopyWatcher* seen = nullptr);
uint64_t FileLength(int number);
uint64_t FilePosition(int number);           // 1-based position of the next byte
bool FileExists(const std::string& path);
int FileDelete(const std::string& path);
int FileRename(const std::string& from, const std::string& to);  // replaces `to` whole
// Gives `from` the name `to` only where no file has it; on Windows the move is written through.
int FileRenameNew(const std::string& from, const std::string& to);
uint64_t FileLengthOf(const std::string& path);
bool SameFile(const std::string& a, const std::string& b);      // both names reach one file
std::vector<std::string> FileList(const std::string& dir, const std::string& pattern);  // names only
