#include "game/game.tilemap.base.pathfinder.h"

#include <algorithm>
#include <cstdlib>

QUORM_REGISTER_CLASS(TTileMapAStarPathFinderStep)
QUORM_REGISTER_CLASS(TTileMapAStarPathFinder)

// The search and its tie-breaks
//
// Routes must come out exactly the same on every machine and in every version, because persons
// walk them and the placement rules depend on them. The rules that fix a route are:
//   - every move costs 1 (diagonal ones too), the estimate is the Manhattan distance to the goal;
//   - neighbours are visited in a fixed order (see ForEachNeighbour);
//   - the open list is an insertion-ordered list: new nodes go to its end, and a node that is
//     reached again by a shorter route moves to its end;
//   - the next node is the one with the lowest G + H, and among equal sums the one nearest the
//     end of that list - so with four neighbours routes prefer the moves found last;
//   - closed cells are never opened again; the search stops when the goal is closed.
// Instead of scanning a list, each open node carries a sequence number that grows with every
// append or move to the end. Sums are small non-negative integers, so the open list becomes one
// stack per sum: a node is pushed onto the stack of its sum, and the next node is the top of the
// lowest non-empty stack - lowest sum, latest in list order. A node that moves to the end gets a
// new number and a new entry; its old entry is recognised as stale when it comes up. Per-cell
// arrays replace the list membership tests. That gives the same order of expansion as the list
// at constant cost per node.
//
// The start cell is never tested for walkability; the goal is only ever entered as a walkable
// neighbour, so a blocked goal (other than the start) is never reached.

namespace {

// Calls visit(col, row) for each candidate neighbour of a cell, clamped to the grid, in search
// order. Four neighbours: the same row by ascending column, then the same column by ascending
// row. Eight: column by column, each by ascending row. Never the cell itself.
template <class Visit>
void ForEachNeighbour(int32_t col, int32_t row, int32_t cols, int32_t rows, bool diagonal,
                      Visit&& visit) {
  const int64_t colMin = std::max<int64_t>(0, int64_t{col} - 1);
  const int64_t colMax = std::min<int64_t>(int64_t{col} + 1, int64_t{cols} - 1);
  const int64_t rowMin = std::max<int64_t>(0, int64_t{row} - 1);
  const int64_t rowMax = std::min<int64_t>(int64_t{row} + 1, int64_t{rows} - 1);
  if (diagonal) {
    for (int64_t c = colMin; c <= colMax; ++c) {
      for (int64_t r = rowMin; r <= rowMax; ++r) {
        if (c != col || r != row) {
          visit(static_cast<int32_t>(c), static_cast<int32_t>(r));
        }
      }
    }
    return;
  }
  for (int64_t c = colMin; c <= colMax; ++c) {
    if (c != col) {
      visit(static_cast<int32_t>(c), row);
    }
  }
  for (int64_t r = rowMin; r <= rowMax; ++r) {
    if (r != row) {
      visit(col, static_cast<int32_t>(r));
    }
  }
}

int32_t Manhattan(int32_t col, int32_t row, int32_t goalCol, int32_t goalRow) {
  return std::abs(goalCol - col) + std::abs(goalRow - row);
}

TTileMapAStarPathFinderStepPtr NewStep(int32_t col, int32_t row, int32_t g, int32_t h) {
  return std::make_shared<TTileMapAStarPathFinderStep>()->init(col, row, g, h);
}

enum class TCellState : uint8_t { Unseen, Open, Closed };

struct TCellNode {
  int32_t g = 0;
  int32_t parent = -1;
  uint64_t seq = 0;  // position in the open list's order
  TCellState state = TCellState::Unseen;
};

// The open list ordered for the search: by sum, and within a sum by sequence number (pushes
// come in ascending sequence order, so each stack is sorted with the latest on top).
class TOpenQueue {
 public:
  struct TEntry {
    int32_t cell;
    uint64_t seq;
  };

  void Push(int32_t sum, int32_t cell, uint64_t seq) {
    const auto index = static_cast<size_t>(sum);
    if (index >= _stacks.size()) {
      _stacks.resize(index + 1);
    }
    _stacks[index].push_back({cell, seq});
    _lowest = std::min(_lowest, index);
    ++_size;
  }

  // False when no entry is left.
  bool Pop(TEntry& entry) {
    if (_size == 0) {
      return false;
    }
    while (_stacks[_lowest].empty()) {
      ++_lowest;
    }
    entry = _stacks[_lowest].back();
    _stacks[_lowest].pop_back();
    --_size;
    return true;
  }

 private:
  std::vector<std::vector<TEntry>> _stacks;
  size_t _lowest = 0;
  size_t _size = 0;
};

}  // namespace

TTileMapAStarPathFinderStep::~TTileMapAStarPathFinderStep() {
  // Routes can be thousands of steps long; release the parent chain in a loop instead of one
  // nested destructor call per step.
  TTileMapAStarPathFinderStepPtr next = std::move(parent);
  while (next && next.use_count() == 1) {
    TTileMapAStarPathFinderStepPtr further = std::move(next->parent);
    next = std::move(further);
  }
}

TTileMapAStarPathFinderStepPtr TTileMapAStarPathFinderStep::init(int32_t col, int32_t row,
                                                                 int32_t g, int32_t h) {
  x = col;
  y = row;
  score_G = g;
  score_H = h;
  return SelfAs<TTileMapAStarPathFinderStep>();
}

TTileMapAStarPathFinderStepListPtr TTileMapAStarPathFinder::RetrievePath(
    int32_t startCol, int32_t startRow, int32_t goalCol, int32_t goalRow,
    const TTileMapDataBase* grid) {
  // The start node is closed first, so the goal is found before the grid is looked at.
  if (startCol == goalCol && startRow == goalRow) {
    auto route = std::make_shared<TTileMapAStarPathFinderStepList>();
    route->push_back(NewStep(startCol, startRow, 0, 0));
    return route;
  }
  if (!grid) {
    return nullptr;
  }
  const int32_t cols = grid->cols;
  const int32_t rows = grid->rows;
  auto inside = [cols, rows](int32_t col, int32_t row) {
    return col >= 0 && col < cols && row >= 0 && row < rows;
  };
  // From inside the grid every neighbour lies inside it, so a goal outside is never reached.
  // A start outside has no meaningful neighbours at all.
  if (!inside(startCol, startRow) || !inside(goalCol, goalRow) ||
      !grid->IsWalkable(goalCol, goalRow)) {
    return nullptr;
  }

  const bool diagonal = allowDiagonalPaths != 0;
  auto cellOf = [cols](int32_t col, int32_t row) {
    return static_cast<int32_t>(int64_t{col} + int64_t{row} * cols);
  };
  std::vector<TCellNode> nodes(static_cast<size_t>(cols) * static_cast<size_t>(rows));
  TOpenQueue open;
  uint64_t nextSeq = 0;

  auto append = [&](int32_t cell, int32_t f) {
    TCellNode& node = nodes[static_cast<size_t>(cell)];
    node.state = TCellState::Open;
    node.seq = nextSeq++;
    open.Push(f, cell, node.seq);
  };

  const int32_t startCell = cellOf(startCol, startRow);
  const int32_t goalCell = cellOf(goalCol, goalRow);
  append(startCell, 0);  // the start node's estimate is 0, not its distance
  bool found = false;
  TOpenQueue::TEntry best{};
  while (open.Pop(best)) {
    TCellNode& current = nodes[static_cast<size_t>(best.cell)];
    if (current.state != TCellState::Open || current.seq != best.seq) {
      continue;  // an entry left behind when the node moved to the end of the list
    }
    current.state = TCellState::Closed;
    if (best.cell == goalCell) {
      found = true;
      break;
    }
    const int32_t col = best.cell % cols;
    const int32_t row = best.cell / cols;
    const int32_t g = current.g + 1;
    ForEachNeighbour(col, row, cols, rows, diagonal, [&](int32_t c, int32_t r) {
      if (!grid->IsWalkable(c, r)) {
        return;
      }
      const int32_t cell = cellOf(c, r);
      TCellNode& node = nodes[static_cast<size_t>(cell)];
      if (node.state == TCellState::Closed) {
        return;
      }
      if (node.state == TCellState::Unseen || node.g > g) {
        node.g = g;
        node.parent = best.cell;
        append(cell, g + Manhattan(c, r, goalCol, goalRow));
      }
    });
  }
  if (!found) {
    return nullptr;
  }

  auto route = std::make_shared<TTileMapAStarPathFinderStepList>();
  for (int32_t cell = goalCell; cell >= 0; cell = nodes[static_cast<size_t>(cell)].parent) {
    const int32_t col = cell % cols;
    const int32_t row = cell / cols;
    const bool isStart = cell == startCell;
    route->push_front(NewStep(col, row, nodes[static_cast<size_t>(cell)].g,
                              isStart ? 0 : Manhattan(col, row, goalCol, goalRow)));
  }
  for (auto it = std::next(route->begin()); it != route->end(); ++it) {
    (*it)->parent = *std::prev(it);
  }
  return route;
}

TTileMapAStarPathFinderStepPtr TTileMapAStarPathFinder::GetSimilarStepInList(
    const TTileMapAStarPathFinderStep& step, const TTileMapAStarPathFinderStepList& list) const {
  for (const auto& candidate : list) {
    if (candidate && candidate->x == step.x && candidate->y == step.y) {
      return candidate;
    }
  }
  return nullptr;
}

TTileMapAStarPathFinderStepPtr TTileMapAStarPathFinder::GetBestStepFromOpenList(
    const TTileMapAStarPathFinderStepList& list) const {
  TTileMapAStarPathFinderStepPtr best;
  for (const auto& candidate : list) {
    if (candidate &&
        (!best || candidate->score_G + candidate->score_H <= best->score_G + best->score_H)) {
      best = candidate;
    }
  }
  return best;
}

std::vector<TTileMapAStarPathFinderStepPtr> TTileMapAStarPathFinder::RetrieveAdjacentSteps(
    int32_t col, int32_t row, const TTileMapDataBase* grid) const {
  std::vector<TTileMapAStarPathFinderStepPtr> steps;
  if (!grid) {
    return steps;
  }
  ForEachNeighbour(col, row, grid->cols, grid->rows, allowDiagonalPaths != 0,
                   [&](int32_t c, int32_t r) {
                     if (grid->IsWalkable(c, r)) {
                       steps.push_back(NewStep(c, r, 0, 0));
                     }
                   });
  return steps;
}
