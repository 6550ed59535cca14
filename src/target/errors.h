// The report's messages, and the table that turns the system's error codes into them. What a sysop reads at
// the end of a failed run says what went wrong in the words of a DOS board: path, file, disk, device.
#pragma once

#include <string_view>

namespace kestrel::target::errors {

constexpr std::string_view FILE_NOT_FOUND = "File not found";
constexpr std::string_view PATH_NOT_FOUND = "Path not found";
constexpr std::string_view TOO_MANY_FILES = "Too many files";
constexpr std::string_view ACCESS_ERROR = "Path/File access error";
constexpr std::string_view PERMISSION_DENIED = "Permission denied";
constexpr std::string_view BAD_RECORD_NUMBER = "Bad record number";
constexpr std::string_view DISK_FULL = "Disk full";
constexpr std::string_view DISK_NOT_READY = "Disk not ready";
constexpr std::string_view DISK_MEDIA_ERROR = "Disk-media error";
constexpr std::string_view DEVICE_UNAVAILABLE = "Device unavailable";
constexpr std::string_view DEVICE_IO_ERROR = "Device I/O error";
constexpr std::string_view DEVICE_FAULT = "Device fault";

// The step of the file access that failed: a positioned read or write can also be refused its position.
enum class Step { open, transfer, flush, close };

// The message for the system's error code `error` at `step`: an errno value, or on Windows the code that
// GetLastError gives. One table per system.
std::string_view message_for(int error, Step step);

}  // namespace kestrel::target::errors
