/*
 * Opens the table through the shared test support, varying only the seat count between callers.
 */
#include "table_setup.h"

#include "support/offline_table.h"

namespace ruvo::bench {

GameScene* OpenTable(engine::Engine& e, int seats) {
  testing::OfflineTableOptions options;
  options.seats = seats;
  options.avatarIndex = 3;
  return testing::OpenOfflineTable(e, options);
}

}  // namespace ruvo::bench
