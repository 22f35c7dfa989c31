#pragma once
// The app's component types by scene-file name: each folder registers its own in one list
// (its components.cpp). A program runs RegisterSystemComponents() before it starts a host.
namespace fc {

void RegisterSystemComponents();  // all the lists below

void RegisterTouchComponents();
void RegisterNavigationComponents();
void RegisterAudioComponents();
void RegisterCardsComponents();
void RegisterScreensComponents();
void RegisterPropsComponents();
void RegisterLanguageComponents();

}  // namespace fc
