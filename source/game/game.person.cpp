/*
 * Fetches a person's two pictures by sprite name on first request and keeps them; a lookup that
 * gives null is repeated on the next call.
 */
#include "game/game.person.h"

QUORM_REGISTER_CLASS(TPerson)

std::function<TObjectPtr(const std::string&)> TPerson::spriteLookup;

namespace {

TObjectPtr LookUpSprite(const std::string& name) {
  return TPerson::spriteLookup ? TPerson::spriteLookup(name) : nullptr;
}

}  // namespace

TObjectPtr TPerson::GetAvatar() {
  if (!avatar) {
    avatar = LookUpSprite(avatarSpriteName);
  }
  return avatar;
}

TObjectPtr TPerson::GetAvatarSmall() {
  if (!avatarSmall) {
    avatarSmall = LookUpSprite(avatarSmallSpriteName);
  }
  return avatarSmall;
}
