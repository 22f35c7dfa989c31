#pragma once
// The UI host: finds the shown button under a pointer press and fires it at the taps slot, after
// the tapped collider's notification. Reached as Host::service<Ui>(); every host makes it as it
// starts.
namespace fc::host {

class Host;

class Ui {
 public:
  explicit Ui(Host& host);

 private:
  void pressSlot();  // a press over a shown button's rectangle fires it
  Host& host_;
};

}  // namespace fc::host
