#pragma once
// The UI host: finds the shown button under a pointer press and fires it at the taps slot.
namespace fc::host {

class Host;

class Ui {
 public:
  explicit Ui(Host& host) : host_(host) {}
  void pressSlot();  // a press over a shown button's rectangle fires it
 private:
  Host& host_;
};

}  // namespace fc::host
