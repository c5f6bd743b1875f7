/*
 * Declares a class whose one method is defined in game.start.cpp.
 */
#pragma once
class TE {
 public:
  void Start();
};
