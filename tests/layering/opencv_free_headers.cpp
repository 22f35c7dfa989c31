// The headers through which the camera, the media and the recogniser serve the rest of the
// program. Compiled with OpenCV's headers out of reach: one that brings an OpenCV type into its
// interface fails the build here. Their users speak the host's own types (host/image/image.h,
// GLM), and OpenCV stays in the media and recognition rooms' own files.
#include "host/camera/camera_service.h"
#include "host/media/camera_source.h"
#include "host/media/frame_reader.h"
#include "host/recognition/card_pose.h"
#include "host/recognition/card_recognition.h"
#include "host/recognition/recogniser.h"
#include "host/recognition/scene_cards.h"
