#pragma once
// The phone's screen as the system sees it: its size in pixels, fixed for the whole run (a later
// change of size or orientation is not modelled).
namespace fc {

int ScreenWidth();
int ScreenHeight();

}  // namespace fc
