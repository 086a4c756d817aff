/*
 * Maps a pair of indices to the separately named parameter fields through one member-pointer
 * table.
 */
#include "engine/state.h"

namespace kestrane {

namespace {

using PassMember = double State::*;

constexpr PassMember kPassMembers[4][4] = {
    {&State::pass00, &State::pass01, &State::pass02, &State::pass03},
    {&State::pass10, &State::pass11, &State::pass12, &State::pass13},
    {&State::pass20, &State::pass21, &State::pass22, &State::pass23},
    {&State::pass30, &State::pass31, &State::pass32, &State::pass33},
};

}  // namespace

// Both indices must be 0 to 3, unchecked; writing through the result changes s itself.
double& pass(State& s, int i, int j) { return s.*kPassMembers[i][j]; }

double pass(const State& s, int i, int j) { return s.*kPassMembers[i][j]; }

}  // namespace kestrane
