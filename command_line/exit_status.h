// The exit statuses of both programs, as their help texts and manual pages
// tell them.
#pragma once

namespace command_line {

// The work done: an edit made (or a dry run's told), a listing complete.
inline constexpr int kExitSuccess = 0;
// A refusal or a failure, <ESC> or the end of the keys; nothing changed.
inline constexpr int kExitFailure = 1;
// A wrong command line.
inline constexpr int kExitUsage = 2;
// SCNLIST --diff, as diff and cmp have them: the two files hold the same
// scenery, they differ, or a file is missing, unreadable or damaged.
inline constexpr int kExitSame = 0;
inline constexpr int kExitDiffer = 1;
inline constexpr int kExitTrouble = 2;
// A run ended by a signal dies by it; where it cannot, this plus the
// signal's number, as a shell reports one.
inline constexpr int kExitBySignal = 128;

}  // namespace command_line
