// The test seam of the platform layer, whatever its back end: scheduled
// failures by call name, a message-box responder, a hook just before a swap
// presents, a full reset that keeps the display connection, and counts of
// what is alive. A library of its own (platform_test_seam) that tests and
// tools link, never installed.
#include "layer.h"
#include "requests.h"
#include "test_seam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace layer;

namespace {

SeamMessageBoxResponder g_responder;
SeamBeforeSwap g_beforeSwap;

bool AnswerMessageBox(const char* text, const char* caption, UINT type, int* answer)
{
    *answer = g_responder(text, caption, type);
    return true;
}

void RunBeforeSwap(HDC hDC)
{
    g_beforeSwap(hDC);
}

} // namespace

void SeamFailCall(const char* functionName, int n)
{
    ScheduleFailure(g_layer.failures, functionName, n);
}

void SeamSetMessageBoxResponder(SeamMessageBoxResponder responder)
{
    g_responder = std::move(responder);
    g_layer.answerMessageBox = g_responder ? AnswerMessageBox : nullptr;
}

void SeamSetBeforeSwap(SeamBeforeSwap hook)
{
    g_beforeSwap = std::move(hook);
    g_layer.beforeSwap = g_beforeSwap ? RunBeforeSwap : nullptr;
}

void SeamStartRecording()
{
    seam::StartRecordingRequests();
    g_layer.noteRequest = seam::NoteRequest;
    g_layer.noteResult = seam::NoteResult;
}

std::vector<std::string> SeamStopRecording(const std::vector<SeamName>& names)
{
    g_layer.noteRequest = nullptr;
    g_layer.noteResult = nullptr;
    return seam::StopRecordingRequests(names);
}

void SeamReset()
{
    SeamStopRecording();
    DestroyEverything();
    if (g_layer.videoReady) {
        // Events of windows that are gone must not reach the next test.
        NativeDropEvents();
        NativeShowCursor(true);
    }
    g_layer.modeInForce = false;
    g_layer.queueHead = 0;
    g_layer.queueCount = 0;
    g_layer.quitPosted = false;
    g_layer.quitCode = 0;
    g_layer.postSerial = 0;
    g_layer.seenSerial = 0;
    g_layer.focus = nullptr;
    g_layer.active = nullptr;
    g_layer.cursorCount = 0;
    std::memset(g_layer.failures, 0, sizeof g_layer.failures);
    g_responder = nullptr;
    g_beforeSwap = nullptr;
    g_layer.answerMessageBox = nullptr;
    g_layer.beforeSwap = nullptr;
}

SeamLiveObjects SeamLive()
{
    SeamLiveObjects live = {0, 0, 0, 0};
    for (const WindowRecord& window : g_layer.windows) {
        live.windows += window.used ? 1 : 0;
        live.dcs += window.used && window.dcHandedOut ? 1 : 0;
    }
    for (const CommonDCRecord& dc : g_layer.commonDCs)
        live.dcs += dc.used ? 1 : 0;
    for (const ContextRecord& context : g_layer.contexts)
        live.contexts += context.used ? 1 : 0;
    for (const ClassRecord& windowClass : g_layer.classes)
        live.classes += windowClass.used ? 1 : 0;
    return live;
}
