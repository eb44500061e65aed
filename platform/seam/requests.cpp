// Writes the requests the seam records (requests.h). Handles go into the
// line as markers (kind and value) and get their names when the recording
// ends, so that a test can name a handle it learnt only after the call.
#include "requests.h"

#include "win32.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <utility>

namespace seam {

namespace {

bool g_recording = false;
// The lines of the current recording, handles still as markers. NoteRequest returns an index into
// it, so lines are only appended until the recording ends.
std::vector<std::string> g_lines;

// Marks a handle in a line: \x01 kind \x02 value in hex \x03.
const char kHandleStart = '\x01';
const char kHandleValue = '\x02';
const char kHandleEnd = '\x03';

// These words are part of the marker and also the stem of the names made up for handles the test
// did not name, such as window1.
const char* KindName(RequestArg::Kind kind)
{
    switch (kind) {
    case RequestArg::kWindow:
        return "window";
    case RequestArg::kDC:
        return "dc";
    case RequestArg::kContext:
        return "context";
    case RequestArg::kModule:
        return "module";
    case RequestArg::kIcon:
        return "icon";
    case RequestArg::kCursor:
        return "cursor";
    case RequestArg::kMenu:
        return "menu";
    case RequestArg::kBrush:
        return "brush";
    case RequestArg::kProc:
        return "proc";
    default:
        return "pointer";
    }
}

// Handles are compared as this text when the recording ends, so the marker and the test's value
// must both be written here. The longest result is "0x", 16 digits and the final zero, 19 of the
// 24 bytes.
std::string Hex(uintptr_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

// A null handle is written out at once and never gets a name. A window handle of 0x5a becomes
// \x01window\x020x5a\x03.
std::string Handle(RequestArg::Kind kind, uintptr_t value)
{
    if (!value)
        return "NULL";
    return std::string(1, kHandleStart) + KindName(kind) + kHandleValue + Hex(value) + kHandleEnd;
}

// A text in quotes, its line breaks written as \n so that a line stays one line.
std::string Quoted(const char* text)
{
    // Without quotes, so that a null text differs from an empty one, which is written as "".
    if (!text)
        return "NULL";
    std::string quoted = "\"";
    for (const char* c = text; *c; ++c)
        quoted += *c == '\n' ? std::string("\\n") : std::string(1, *c);
    return quoted + "\"";
}

// A member of a record: its name, where it is and how wide.
struct Member {
    const char* name;
    std::size_t offset;
    std::size_t size;
};

// The copy needs no alignment and fills the low bytes of a zeroed value, which is the member's
// number on a little-endian machine. The member must lie inside the record and be at most 8 bytes
// wide; NonZeroMembers checks the first.
uint64_t ReadMember(const unsigned char* record, const Member& member)
{
    uint64_t value = 0;
    std::memcpy(&value, record + member.offset, member.size);
    return value;
}

// The members that are not zero, by name, then every other byte that is
// not zero by its offset: a record is all zero but what it says.
std::string NonZeroMembers(const void* address, std::size_t size, const Member* members, std::size_t count,
                           const char* const* hexMembers)
{
    const unsigned char* record = static_cast<const unsigned char*>(address);
    std::vector<bool> named(size, false);
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i) {
        // Bytes are marked as named even when the member turns out to be zero or cut off, so the
        // second pass does not list them again. The bound keeps the marks inside the given size.
        for (std::size_t b = 0; b < members[i].size && members[i].offset + b < size; ++b)
            named[members[i].offset + b] = true;
        // A member that reaches past the record's size is left out whole, since reading it would
        // go beyond what the caller vouched for.
        if (members[i].offset + members[i].size > size)
            continue;
        uint64_t value = ReadMember(record, members[i]);
        if (!value)
            continue;
        // The list of members to write in hex ends with a null pointer, so it needs no count.
        bool hex = false;
        for (const char* const* h = hexMembers; *h; ++h)
            hex = hex || std::strcmp(*h, members[i].name) == 0;
        // The text starts as "{", so a length above 1 means an entry is already there and a space
        // is due.
        text += (text.size() > 1 ? " " : "") + std::string(members[i].name) + "=" +
                (hex ? Hex(value) : std::to_string(value));
    }
    // A byte outside the listed members shows up by position: the value 3 at offset 70 is written
    // as +70=0x3. This way a stray value in an unlisted member still changes the line.
    for (std::size_t b = 0; b < size; ++b) {
        if (!named[b] && record[b])
            text += (text.size() > 1 ? " " : "") + ("+" + std::to_string(b)) + "=" + Hex(record[b]);
    }
    return text + "}";
}

// One Member initialiser from a field's name. The null pointer is never followed, because sizeof
// does not evaluate its operand.
#define UMBRACAST_MEMBER(type, member)                                    \
    {                                                                     \
#member, offsetof(type, member), sizeof(((type*)nullptr)->member) \
    }

std::string ModeText(const DEVMODEA* mode)
{
    if (!mode)
        return "NULL";
    static const Member members[] = {
        UMBRACAST_MEMBER(DEVMODEA, dmSize),         UMBRACAST_MEMBER(DEVMODEA, dmDriverExtra),
        UMBRACAST_MEMBER(DEVMODEA, dmFields),       UMBRACAST_MEMBER(DEVMODEA, dmBitsPerPel),
        UMBRACAST_MEMBER(DEVMODEA, dmPelsWidth),    UMBRACAST_MEMBER(DEVMODEA, dmPelsHeight),
        UMBRACAST_MEMBER(DEVMODEA, dmDisplayFlags), UMBRACAST_MEMBER(DEVMODEA, dmDisplayFrequency),
    };
    static const char* const hex[] = {"dmFields", "dmDisplayFlags", nullptr};
    // The system reads no further than the size the record gives.
    std::size_t size = mode->dmSize < sizeof(DEVMODEA) ? mode->dmSize : sizeof(DEVMODEA);
    // A record with dmSize 0 therefore gives "{}", and one that claims more than the structure is
    // read only to the structure's end.
    return NonZeroMembers(mode, size, members, sizeof members / sizeof members[0], hex);
}

// Reads the whole structure whatever nSize says, unlike ModeText. Flags go in hex, so dwFlags of
// 37 is written as 0x25, while the bit counts stay decimal.
std::string FormatText(const PIXELFORMATDESCRIPTOR* format)
{
    if (!format)
        return "NULL";
    typedef PIXELFORMATDESCRIPTOR P;
    static const Member members[] = {
        UMBRACAST_MEMBER(P, nSize),           UMBRACAST_MEMBER(P, nVersion),       UMBRACAST_MEMBER(P, dwFlags),
        UMBRACAST_MEMBER(P, iPixelType),      UMBRACAST_MEMBER(P, cColorBits),     UMBRACAST_MEMBER(P, cRedBits),
        UMBRACAST_MEMBER(P, cRedShift),       UMBRACAST_MEMBER(P, cGreenBits),     UMBRACAST_MEMBER(P, cGreenShift),
        UMBRACAST_MEMBER(P, cBlueBits),       UMBRACAST_MEMBER(P, cBlueShift),     UMBRACAST_MEMBER(P, cAlphaBits),
        UMBRACAST_MEMBER(P, cAlphaShift),     UMBRACAST_MEMBER(P, cAccumBits),     UMBRACAST_MEMBER(P, cAccumRedBits),
        UMBRACAST_MEMBER(P, cAccumGreenBits), UMBRACAST_MEMBER(P, cAccumBlueBits), UMBRACAST_MEMBER(P, cAccumAlphaBits),
        UMBRACAST_MEMBER(P, cDepthBits),      UMBRACAST_MEMBER(P, cStencilBits),   UMBRACAST_MEMBER(P, cAuxBuffers),
        UMBRACAST_MEMBER(P, iLayerType),      UMBRACAST_MEMBER(P, bReserved),      UMBRACAST_MEMBER(P, dwLayerMask),
        UMBRACAST_MEMBER(P, dwVisibleMask),   UMBRACAST_MEMBER(P, dwDamageMask),
    };
    static const char* const hex[] = {"dwFlags", nullptr};
    return NonZeroMembers(format, sizeof(P), members, sizeof members / sizeof members[0], hex);
}

#undef UMBRACAST_MEMBER

// Every member is written, zeros included, unlike the two records above. The texts are copied into
// the line during the call, so the caller's structure need not outlive it.
std::string ClassText(const WNDCLASSA* windowClass)
{
    if (!windowClass)
        return "NULL";
    const WNDCLASSA& c = *windowClass;
    return "{style=" + Hex(c.style) +
           " lpfnWndProc=" + Handle(RequestArg::kProc, reinterpret_cast<uintptr_t>(c.lpfnWndProc)) +
           " cbClsExtra=" + std::to_string(c.cbClsExtra) + " cbWndExtra=" + std::to_string(c.cbWndExtra) +
           " hInstance=" + Handle(RequestArg::kModule, reinterpret_cast<uintptr_t>(c.hInstance)) +
           " hIcon=" + Handle(RequestArg::kIcon, reinterpret_cast<uintptr_t>(c.hIcon)) +
           " hCursor=" + Handle(RequestArg::kCursor, reinterpret_cast<uintptr_t>(c.hCursor)) +
           " hbrBackground=" + Handle(RequestArg::kBrush, reinterpret_cast<uintptr_t>(c.hbrBackground)) +
           " lpszMenuName=" + Quoted(c.lpszMenuName) + " lpszClassName=" + Quoted(c.lpszClassName) + "}";
}

// Only these three commands have names here; another one is written as its number, so SW_MAXIMIZE
// appears as 3.
std::string ShowCommandText(uintptr_t command)
{
    switch (int(command)) {
    case SW_HIDE:
        return "SW_HIDE";
    case SW_SHOWNORMAL:
        return "SW_SHOWNORMAL";
    case SW_SHOW:
        return "SW_SHOW";
    default:
        return std::to_string(int(command));
    }
}

// Turns one argument or result into text by its kind. Kinds that are addresses are read here, so
// they must still be valid; the kinds without a case of their own are handles and get a marker.
std::string Text(RequestArg arg)
{
    switch (arg.kind) {
    case RequestArg::kInt:
        // Back through the signed type, so that a -1 widened by RequestBits is written as -1 and
        // not as a huge number.
        return std::to_string(static_cast<long long>(static_cast<intptr_t>(arg.value)));
    case RequestArg::kHex:
    case RequestArg::kBoxType:
        return Hex(arg.value);
    case RequestArg::kAtom:
        // Its value is the system's choice; only whether there is one counts.
        return arg.value ? "atom" : "0";
    case RequestArg::kBool:
        // A result that is neither 0 nor 1 is shown as its number, so that a test can tell it from
        // a plain TRUE.
        return arg.value == 0 ? "FALSE" : arg.value == 1 ? "TRUE" : std::to_string(arg.value);
    case RequestArg::kText:
        return Quoted(reinterpret_cast<const char*>(arg.value));
    // An id such as 101 has nothing above its low 16 bits and is written as 101; a value with
    // higher bits is taken as the address of a name.
    case RequestArg::kResource:
        // A resource id is a small number in the place of a name.
        return arg.value >> 16 ? Quoted(reinterpret_cast<const char*>(arg.value)) : std::to_string(arg.value);
    case RequestArg::kShowCommand:
        return ShowCommandText(arg.value);
    case RequestArg::kClass:
        return ClassText(reinterpret_cast<const WNDCLASSA*>(arg.value));
    case RequestArg::kMode:
        return ModeText(reinterpret_cast<const DEVMODEA*>(arg.value));
    case RequestArg::kFormat:
        return FormatText(reinterpret_cast<const PIXELFORMATDESCRIPTOR*>(arg.value));
    case RequestArg::kRect: {
        const RECT* rect = reinterpret_cast<const RECT*>(arg.value);
        if (!rect)
            return "NULL";
        return "{" + std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) +
               "," + std::to_string(rect->bottom) + "}";
    }
    case RequestArg::kPointer:
        // The address itself may differ from run to run, so only its presence is recorded.
        return arg.value ? "&out" : "NULL";
    default:
        return Handle(arg.kind, arg.value);
    }
}

} // namespace

// Drops whatever an earlier recording left behind if it was never stopped.
void StartRecordingRequests()
{
    g_lines.clear();
    g_recording = true;
}

bool RecordingRequests()
{
    return g_recording;
}

// The line is added before the platform function does its work, so calls made from inside it come
// after it. The returned index lets NoteResult find the line again once those have been added.
int NoteRequest(const char* call, const RequestArg* args, int count)
{
    if (!g_recording)
        return -1;
    std::string line = std::string(call) + "(";
    for (int i = 0; i < count; ++i)
        line += (i ? ", " : "") + Text(args[i]);
    g_lines.push_back(line + ")");
    return int(g_lines.size()) - 1;
}

void NoteResult(int line, RequestArg result)
{
    // The checks drop a result whose request was not recorded (-1) or whose recording has ended
    // meanwhile.
    if (g_recording && line >= 0 && line < int(g_lines.size()))
        g_lines[std::size_t(line)] += " -> " + Text(result);
}

// Ends the recording and returns its lines with each marker replaced by a name. The names must
// wait until now because a handle's first line may precede the moment the test learns its value.
std::vector<std::string> StopRecordingRequests(const std::vector<SeamName>& names)
{
    g_recording = false;
    // Keyed by kind and value together, so equal numbers of different kinds, say a window and a
    // dc, are separate entries. It spans all lines, so a handle keeps one name throughout.
    std::map<std::pair<std::string, std::string>, std::string> named;
    std::map<std::string, int> counts;
    std::vector<std::string> lines;
    for (const std::string& marked : g_lines) {
        std::string line;
        for (std::size_t at = 0; at < marked.size();) {
            std::size_t start = marked.find(kHandleStart, at);
            // No marker is left: the rest of the line is copied as it is.
            if (start == std::string::npos) {
                line += marked.substr(at);
                break;
            }
            std::size_t value = marked.find(kHandleValue, start);
            std::size_t end = marked.find(kHandleEnd, value);
            line += marked.substr(at, start - at);
            const std::string kind = marked.substr(start + 1, value - start - 1);
            const std::string hex = marked.substr(value + 1, end - value - 1);
            // A reference into the map: empty when the handle is first met, and filling it below
            // settles the name for later appearances.
            std::string& name = named[{kind, hex}];
            if (name.empty()) {
                // The test's names match by value alone, whatever the kind, and if several match
                // the last one wins.
                for (const SeamName& given : names) {
                    if (Hex(reinterpret_cast<uintptr_t>(given.value)) == hex)
                        name = given.name;
                }
                // Numbered per kind from 1 in order of appearance: two unnamed windows and a dc
                // become window1, window2 and dc1. Handles the test named use up no number.
                if (name.empty())
                    name = kind + std::to_string(++counts[kind]);
            }
            line += name;
            at = end + 1;
        }
        lines.push_back(line);
    }
    // Emptied so that the next stop without a new start returns no lines.
    g_lines.clear();
    return lines;
}

} // namespace seam
