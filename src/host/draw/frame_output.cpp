// Frames for people to look at: stands in for watching the phone's screen. Every frame of a run
// goes to the frame sinks (PNG files in `--frames-out DIR` by default); those a script's `frame`
// lines ask for are drawn by the drawing service and written as PNG files on this computer (not
// in the device folder).
// Limits: what the drawing service draws. Depends on the drawing service, the PNG writer, the log.
#include "host/draw/frame_output.h"

#include <cstdio>

#include "host/draw/drawing.h"
#include "host/draw/png.h"
#include "host/formats/output_file.h"
#include "host/loop/host.h"
#include "host/loop/log.h"

namespace fc::host {

FrameOutput::FrameOutput(Host& host) : host_(host) {
  host.service<Drawing>();
  host.addHook(Host::Slot::Input, *this, [this] {
    if (!sinks_.empty()) host_.wantDrawing();
  });
  host.addHook(Host::Slot::AfterFrame, *this, [this] { afterFrame(); });
}

std::string PngFolderSink::fileName(std::uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%05llu.png", static_cast<unsigned long long>(frame));
  return name;
}

bool PngFolderSink::write(const RgbImage& picture, std::uint64_t frame, std::string& error) {
  if (WritePngFile(picture, folder_ / fileName(frame), error)) return true;
  error += "; no more frames are written";
  return false;
}

bool WritePngFile(const RgbImage& picture, const std::filesystem::path& file, std::string& error) {
  const std::vector<std::uint8_t> png = encodePng(picture);
  std::string why;
  if (WriteFileWhole(file, {reinterpret_cast<const char*>(png.data()), png.size()}, why)) return true;
  error = "cannot write the frame " + file.string() + ": " + why;
  return false;
}

bool FrameOutput::writeDrawnFrame(const std::filesystem::path& file, std::string& error) {
  const RgbImage* frame = host_.service<Drawing>().frameDrawnNow();
  if (!frame) {
    error = "no frame was drawn in frame " + std::to_string(host_.frame());
    return false;
  }
  return WritePngFile(*frame, file, error);
}

void FrameOutput::afterFrame() {
  // A sink added after this frame's input slot gets frames from the next one on.
  const RgbImage* frame = sinks_.empty() ? nullptr : host_.service<Drawing>().frameDrawnNow();
  if (!frame) return;
  std::erase_if(sinks_, [&](const std::shared_ptr<FrameSink>& sink) {
    std::string error;
    if (sink->write(*frame, host_.frame(), error)) return false;
    host_.log().error(error);
    return true;
  });
}

std::function<void(ScriptRun&, const ScriptCommand&)> ParseFrameCommand(const ScriptLine& line) {
  std::filesystem::path file = line.rest;
  return [file](ScriptRun& run, const ScriptCommand& command) {
    auto& output = run.host().service<FrameOutput>();
    run.host().wantDrawing();
    run.stepFrames(1);
    std::filesystem::path target = file;
    if (target.empty())
      target =
          (output.folder().empty() ? run.outputDir() : output.folder()) / FrameOutput::fileName(run.host().frame());
    else if (target.is_relative())
      target = run.outputDir() / target;
    std::string error;
    if (!output.writeDrawnFrame(target, error)) run.fail(command.where, "frame: " + error);
  };
}

bool AsksForFrames(const Script& script) {
  for (const auto& command : script.commands)
    if (command.text == "frame" || command.text.starts_with("frame ") || command.text.starts_with("frame\t"))
      return true;
  return false;
}

}  // namespace fc::host
