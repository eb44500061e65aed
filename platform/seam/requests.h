// The test seam's record of what a program asks of the platform, shared by the
// seam over the layer and the one over the real Win32 API: each request as
// one line, its arguments as the platform received them, then its result.
// Records (a window class, a display mode, a pixel format) are written member
// by member at the moment of the call; handles are written once the recording
// ends, by the names the test gives or by kind and order of appearance.
#pragma once

#include "seam_calls.h"
#include "test_seam.h"

#include <string>
#include <vector>

namespace seam {

void StartRecordingRequests();
bool RecordingRequests();
// A request made from outside the platform, with its arguments in order;
// returns the number of its line, -1 when nothing is recorded.
int NoteRequest(const char* call, const RequestArg* args, int count);
// The result of the request on that line.
void NoteResult(int line, RequestArg result);
std::vector<std::string> StopRecordingRequests(const std::vector<SeamName>& names);

} // namespace seam
