/*
 * Declares a class whose one method is defined in game.newgame.cpp.
 */
#pragma once
class TGame {
 public:
  void Initialize();
};
