#pragma once
// What a named camera source is, as its reader opened it.
namespace fc::host {

enum class SourceKind { Device, VideoFile, StillImage, ImageFolder };

const char* KindName(SourceKind kind);  // "camera device", "video file", ...

}  // namespace fc::host
