/*
 * Declares one constant per interface so that every source file including it refers to the same id
 * objects. These are declarations only: the values are set where the constants are defined, and
 * the linker joins the two. The header includes nothing itself, so _tagUUID must already be
 * declared at the point of inclusion.
 */
#pragma once
// Interface ids of the library. Included by IZeqUnknown.h.

namespace zeq {

// The extern is needed because a namespace-scope const otherwise has internal linkage and would
// demand an initialiser here. As no value is visible, an id cannot serve in a constant expression
// such as a static_assert on its contents.
extern const _tagUUID IID_IZeqUnknown;
extern const _tagUUID IID_IZeqMediaEventNotifier;
extern const _tagUUID IID_IZeqVideoSamplePackage;
extern const _tagUUID IID_IZeqRTPPackObject;
extern const _tagUUID IID_IZeqMediaEngine;
extern const _tagUUID IID_IZeqNetworkIndicator;
extern const _tagUUID IID_IZeqMediaMessageTransmitter;
extern const _tagUUID IID_IZeqMediaSession;
extern const _tagUUID IID_IZeqMediaSyncBox;
extern const _tagUUID IID_IZeqMediaSyncController;
extern const _tagUUID IID_IZeqMediaSyncObject;
extern const _tagUUID IID_IZeqAudioDeviceController;
extern const _tagUUID IID_IZeqAudioDeviceManager;
extern const _tagUUID IID_IZeqAudioVolumeController;
extern const _tagUUID IID_IZeqAudioVolumeNotifier;
extern const _tagUUID IID_IZeqSysDefaultDevice;
extern const _tagUUID IID_IZeqMediaCodec;
extern const _tagUUID IID_IZeqMediaCodecEnumerator;
extern const _tagUUID IID_IZeqMediaDevice;
extern const _tagUUID IID_IZeqMediaDeviceEnumerator;
extern const _tagUUID IID_IZeqLocalAudioTrack;
extern const _tagUUID IID_IZeqExternalInputter;
extern const _tagUUID IID_IZeqRemoteAudioTrack;
extern const _tagUUID IID_IZeqRemoteAudioMixTrack;
extern const _tagUUID IID_IZeqMediaDeviceProperty;
extern const _tagUUID IID_IZeqMediaDeviceSuspended;
extern const _tagUUID IID_IZeqVideoCapDevicePosition;
extern const _tagUUID IID_IZeqVideoCapDeviceType;
extern const _tagUUID IID_IZeqVideoPreviewTrack;
extern const _tagUUID IID_IZeqVideoRender;
extern const _tagUUID IID_IZeqLocalVideoTrack;
extern const _tagUUID IID_IZeqLocalVideoExternalTrack;
extern const _tagUUID IID_IZeqRemoteVideoTrack;
extern const _tagUUID IID_IZeqExternalCaptureEngine;
extern const _tagUUID IID_IZeqScreenCaptureEngine;
extern const _tagUUID IID_IZeqScreenSource;
extern const _tagUUID IID_IZeqScreenSourceEnumerator;
extern const _tagUUID IID_IZeqScreenSourceFilter;
extern const _tagUUID IID_IZeqLocalSourceBase;
extern const _tagUUID IID_IZeqLocalScreenSource;
extern const _tagUUID IID_IZeqScreenCaptureEngineEventObserver;
// An id added without a matching definition in namespace zeq still compiles; the link fails once
// something uses it.
extern const _tagUUID IID_IZeqGamestateTrack;

} // namespace zeq
