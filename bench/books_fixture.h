// The accounting books of the balance benchmarks: pelmora started on a copy
// of its sample in a temporary folder (its "work" folder current), a journal
// of n lines posted without rules (n / 2 entries of two lines, dates of
// 2024, 240 accounts in 60 groups), the same lines in an SQLite table "j" of
// "peer.db" with an empty "period", and both ways of building the period
// accumulations of 2024: the regeneration, and SQLite's GROUP BY.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "apps/common/app_head.h"
#include "apps/pelmora/ac_books.h"
#include "apps/pelmora/ac_dates.h"
#include "apps/pelmora/ac_post.h"
#include "apps/pelmora/ac_process.h"
#include "apps/pelmora/ac_regen.h"
#include "apps/pelmora/pelmora_head.h"
#include "core/messages/msg_box.h"
#include "core/store/module_parms.h"
#include "core/store/runtime.h"
#include "core/text/scratch_arena.h"
#include "data/records/app_start.h"
#include "data/records/record_layer.h"
#include "data/records/session_state.h"
#include "platform/controls/msgbox_headless.h"

namespace eng::bench {

struct JournalLine {
  std::string date, debit, credit;
  int64_t cents;
};

inline std::vector<JournalLine> JournalLines(int n) {
  std::vector<JournalLine> lines;
  std::mt19937 rng(7);
  for (int entry = 0; entry < n / 2; ++entry) {
    char date[16], a[16], c[16];
    std::snprintf(date, sizeof date, "2024%02d%02d", 1 + int(rng() % 12), 1 + int(rng() % 28));
    std::snprintf(a, sizeof a, "%03d%05d", 100 + int(rng() % 60), int(rng() % 4));
    std::snprintf(c, sizeof c, "%03d%05d", 100 + int(rng() % 60), int(rng() % 4));
    int64_t cents = 1 + int64_t(rng() % 100000);
    lines.push_back({date, a, "", cents});
    lines.push_back({date, "", c, cents});
  }
  return lines;
}

inline void CheckDb(int rc, sqlite3* db) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::exit(1);
  }
}

class BooksFixture {
 public:
  // Starts pelmora and posts the journal; false (with a message) on a failure.
  bool Start(const std::vector<JournalLine>& journal) {
    namespace fs = std::filesystem;
    start_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("bench-books-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "pelmora");
    fs::copy(fs::path(PELMORA_SAMPLE), root_ / "pelmora", fs::copy_options::recursive);
    fs::create_directories(root_ / "pelmora" / "work");
    fs::current_path(root_ / "pelmora" / "work");
    CoreRuntimeReset();
    MemSetLimits(apphead::kArenaKb, 0xFFFF);
    MsgBoxSetService(&box_);
    const apphead::AppHeadDesc& head = pelmora::Head();
    AppSetActionCallback(head.action);
    AppFunctionsSet(head.functions);
    const std::string program = (root_ / "program").string();
    const char* args[] = {program.c_str()};
    if (AppStartArgv(nullptr, 1, args, StrFromC(head.identity), StrFromC(head.title), apphead::kStartFlags,
                     head.phase) != kOk ||
        pelmora::AcBooksOpen(&books_) != kOk) {
      std::fprintf(stderr, "pelmora did not start\n");
      return false;
    }
    started_ = true;
    // The journal is written without rules: the regeneration builds the period file.
    DataFileSetTriggers(false);
    int32_t entry = 0;
    for (size_t i = 0; i < journal.size(); ++i) {
      const JournalLine& l = journal[i];
      if (i % 2 == 0) ++entry;
      pelmora::AcLine line{pelmora::AcDateOf(StrOf(l.date)), entry, int32_t(i % 2 + 1), l.debit, l.credit,
                           l.cents, "", ""};
      if (pelmora::AcPostLine(books_, line) != kOk) {
        std::fprintf(stderr, "posting failed\n");
        return false;
      }
    }
    return PeerDb(journal);
  }

  // The regeneration as its window runs it: definition 3 of the sample's
  // year-end windows in effect.
  Status Regenerate() const {
    {
      ScratchScope scope;
      const std::string def = (root_ / "pelmora" / "apps" / "PLCIE.PPN").string();
      if (Status s = ParmPushDef(StrOf(def), 1, 3)) return s;
    }
    Status s = pelmora::AcRegenBalances(books_, pelmora::AcDateOf(StrOf("20240101")),
                                        pelmora::AcDateOf(StrOf("20241231")), nullptr);
    ParmPop();
    return s;
  }

  // The peer's period accumulations of the same lines, in one transaction.
  static void GroupBy(sqlite3* db) {
    CheckDb(sqlite3_exec(db,
                         "BEGIN; DELETE FROM period;"
                         "INSERT INTO period SELECT acct, month, SUM(d), SUM(h) FROM ("
                         " SELECT debe AS acct, substr(fecha,1,6)||'01' AS month, importe AS d, 0 AS h FROM j WHERE "
                         "debe<>''"
                         " UNION ALL SELECT substr(debe,1,3), substr(fecha,1,6)||'01', importe, 0 FROM j WHERE "
                         "debe<>''"
                         " UNION ALL SELECT haber, substr(fecha,1,6)||'01', 0, importe FROM j WHERE haber<>''"
                         " UNION ALL SELECT substr(haber,1,3), substr(fecha,1,6)||'01', 0, importe FROM j WHERE "
                         "haber<>'')"
                         " GROUP BY acct, month; COMMIT;",
                         nullptr, nullptr, nullptr),
            db);
  }

  // The books' files closed, the program shut down, the folder removed.
  ~BooksFixture() {
    namespace fs = std::filesystem;
    if (started_) {
      // The files close (their indexes saved) while their folder is current.
      for (uint16_t f : {books_.chart, books_.journal, books_.period}) DataFileClose(f);
      SessionStateCheck(0);
      AppShutdown(pelmora::Head().phase, kOk);
    }
    MsgBoxSetService(nullptr);
    if (!root_.empty()) {
      std::error_code ec;
      fs::current_path(start_, ec);
      fs::remove_all(root_, ec);
    }
  }

 private:
  static bool PeerDb(const std::vector<JournalLine>& journal) {
    sqlite3* db = nullptr;
    CheckDb(sqlite3_open("peer.db", &db), db);
    CheckDb(sqlite3_exec(db,
                         "CREATE TABLE j(fecha TEXT, asiento INT, linea INT, debe TEXT, haber TEXT, importe INT);"
                         "CREATE TABLE period(acct TEXT, month TEXT, d INT, h INT, PRIMARY KEY(acct, month));",
                         nullptr, nullptr, nullptr),
            db);
    CheckDb(sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* ins;
    CheckDb(sqlite3_prepare_v2(db, "INSERT INTO j VALUES(?1,?2,?3,?4,?5,?6)", -1, &ins, nullptr), db);
    for (size_t i = 0; i < journal.size(); ++i) {
      const JournalLine& l = journal[i];
      sqlite3_bind_text(ins, 1, l.date.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(ins, 2, int(i / 2 + 1));
      sqlite3_bind_int(ins, 3, int(i % 2 + 1));
      sqlite3_bind_text(ins, 4, l.debit.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 5, l.credit.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(ins, 6, l.cents);
      CheckDb(sqlite3_step(ins), db);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    CheckDb(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
    return sqlite3_close(db) == SQLITE_OK;
  }

  std::filesystem::path start_, root_;
  plat::HeadlessMsgBox box_;
  pelmora::AcBooks books_;
  bool started_ = false;
};

}  // namespace eng::bench
