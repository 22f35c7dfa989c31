#pragma once
// Drawn frames for a person to look at (see frame_output.cpp): every frame of a run handed to
// the frame sinks (PNG files by default), or the frames that a session script's `frame` lines
// ask for. Reached as Host::current().service<FrameOutput>().
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/draw/frame_sink.h"

#include "host/session/script.h"

namespace fc::host {

class Host;

class FrameOutput {
 public:
  explicit FrameOutput(Host& host);  // hangs the every-frame hand-over into the frame order
  FrameOutput(const FrameOutput&) = delete;
  FrameOutput& operator=(const FrameOutput&) = delete;

  // Where frames go without a file name of their own, as frame-NNNNN.png (the frame's number).
  void setFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  const std::filesystem::path& folder() const { return folder_; }
  // From the next frame on, every frame is drawn and handed to `sink`. A sink that fails is
  // logged and dropped.
  void addSink(std::shared_ptr<FrameSink> sink) { sinks_.push_back(std::move(sink)); }
  // Adds the PNG sink on the folder: every frame is written there.
  void writeEveryFrame() { addSink(std::make_shared<PngFolderSink>(folder_)); }
  bool writingEveryFrame() const { return !sinks_.empty(); }

  // Writes the frame drawn in this frame; false with `error` set when none was drawn or the
  // file cannot be written.
  bool writeDrawnFrame(const std::filesystem::path& file, std::string& error);
  static std::string fileName(std::uint64_t frame) { return PngFolderSink::fileName(frame); }

 private:
  void afterFrame();
  Host& host_;
  std::filesystem::path folder_;  // outlives the sinks, which may refer to it
  std::vector<std::shared_ptr<FrameSink>> sinks_;
};

// `frame [FILE]`: runs one frame, drawn, and writes it to FILE (relative to the run's output
// folder) or into the frame folder (else the output folder) under its frame's name.
std::function<void(ScriptRun&, const ScriptCommand&)> ParseFrameCommand(const ScriptLine& line);
bool AsksForFrames(const Script& script);  // some line of it is a `frame` line

}  // namespace fc::host
