#pragma once
// The per-level tables: each level's objective and its time value.
#include <array>
#include <cstdint>
#include <string_view>

class GTGameEconomy {
 public:
  /// Objective of each level, indexed by the selected level (0..19); typed out by the objective dialog.
  static constexpr std::array<std::string_view, 20> ObjectiveTextsArr = {
      "Go And Get Admission first at Admission Desk, infront of main Entrance",
      "Its Class Time, Go To Your Classroom",
      "It Seems You Have Not Eaten Breakfast, Go To Cafeteria And Snatch Food From A Girl",
      "You Have A Visitor Waiting At the Main Gate, Let`s Go And Greet Her WARMLY",
      "Go to CONCERT HALL, And Cheer your Friend on its performance",
      "Go To The Principle's Office And Find The Locker's Key",
      "Now Its Time To Steal The Exam Papers From The Locker In The Staff Room",
      "Your Friends Are Waiting in the Ground, Go And Play Soccer with them",
      "Now Go To The Corridor And Snatch A Hand Bag From A Girl",
      "Girls Are Playing Soccer In The Ground, They Have A New Ball Go And Steal It While They Are Playing",
      "Go To The English Class And Throw Paper Ball On The Miss Andy",
      "Your Classmates Having Party Without You, Go And Ruin It By Complaining The Teacher Because The Did'nt Get The Permission",
      " You Are feeling Hungry, Visit CAFETERIA and Have LUNCH",
      "Helan Was Dating Your Ex-Boy Friend, Go And Beat Her.",
      "Your Friend Got F Grade In The Science Test, Go And Tease Her",
      "Your Friends are having FUN in one of the EMPTY CLASSROOM, GO and JOIN THEM",
      "You are feeling TIRED? Take a NAP in the GIRLS COMMON ROOM",
      "Time For Study! Visit LIBRARY and Find AN INTERESTING BOOK",
      "Go To The Store Room And Cut The Light Off",
      "A Guard Has Come To know About Your Recent Activities, Run Outside The School Before He Catch You",
  };

  /// Time value of each level, one entry more than there are levels. Kept for the level countdown,
  /// which nothing starts, so nothing reads it.
  static constexpr std::array<int32_t, 21> LevelsTimeArr = {300, 280, 260, 200, 300, 280, 260, 200, 300, 280, 280,
                                                            260, 200, 300, 280, 300, 280, 300, 280, 280, 300};
};
