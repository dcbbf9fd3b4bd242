#pragma once

// What an audio device needs of the VALUE item that follows a stream: its
// timer, stopped while the device opens and started again once it runs.
// The VALUE item implements it.
class CTimedPort {
 public:
  virtual ~CTimedPort() = default;

  // Restarts (bOn and a positive interval) or stops the timer; true when a
  // timer runs afterwards.
  virtual bool SetTimer(bool bOn) = 0;
};
