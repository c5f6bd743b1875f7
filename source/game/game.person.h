#pragma once
// A person of the game with its avatar pictures: TPersonBase plus the avatar and small avatar
// sprites, fetched by registry name on first use and cached.

#include <functional>
#include <memory>
#include <string>

#include "game/game.person.base.h"

class TPersonDatasheet;

class TPerson : public TPersonBase {
  QUORM_CLASS(TPerson, TPersonBase)
 public:
  // Finds a sprite by registry name, or the registry's default sprite, or null. Until the
  // sprite registry lookup is wired in, no sprite is found.
  static std::function<TObjectPtr(const std::string&)> spriteLookup;

  std::shared_ptr<TPersonDatasheet> datasheet;  // the person's information sheet; none until made
  TObjectPtr avatar;                            // cached sprite; transient
  TObjectPtr avatarSmall;                       // cached sprite; transient
  std::string avatarSpriteName;                 // look name + "_avatar"
  std::string avatarSmallSpriteName;            // look name + "_avatar_small"

  // The cached sprite; looked up again while none was found.
  virtual TObjectPtr GetAvatar();
  virtual TObjectPtr GetAvatarSmall();
};
