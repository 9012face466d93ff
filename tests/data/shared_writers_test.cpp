// Several opens writing one data file opened shared: two processes adding
// (or one adding while the other rewrites) at the same time lose nothing,
// an open sees what another added at its next locate, no open is refused
// for another's work, and whoever closes leaves the whole index.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <filesystem>
#include <random>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/data/data_file_fixture.h"

namespace eng::test::datafile {
namespace {

std::string CodeOf(char who, int i) {
  char code[16];
  std::snprintf(code, sizeof code, "%c%05d", who, i);
  return code;
}

// What a child process reports: one line per change answered 0.
struct Report {
  int32_t i;
  char name[20];
};

class SharedWritersTest : public DataFileTest {
 protected:
  // Forks a child that waits for the start signal, runs `work` on its own
  // shared open and reports through a pipe; its exit code says whether every
  // call answered as expected.
  struct Child {
    pid_t pid = -1;
    int reports = -1;
  };
  template <class Work>
  Child Start(int go, Work work) {
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(out[0]);
      char c;
      if (::read(go, &c, 1) != 1) ::_exit(9);
      DataFileStore f;
      if (f.Open(Names(), TwoKeyLayout(), 0) != kOk) ::_exit(8);
      int rc = work(f, out[1]);
      if (f.Close() != kOk) rc = 7;
      ::_exit(rc);
    }
    ::close(out[1]);
    return Child{pid, out[0]};
  }
  static std::vector<Report> Finish(Child c, int* rc) {
    std::vector<Report> got;
    Report r;
    while (::read(c.reports, &r, sizeof r) == sizeof r) got.push_back(r);
    ::close(c.reports);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    *rc = WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
    return got;
  }
  static void Send(int fd, int32_t i, const std::string& name) {
    Report r{i, {}};
    std::memcpy(r.name, Pad(name, 20).data(), 20);
    (void)!::write(fd, &r, sizeof r);
  }
  // Adds `n` records with codes who00000.. and names cycling over 17 values.
  static int AddMany(DataFileStore& f, int out, char who, int n) {
    for (int i = 0; i < n; ++i) {
      std::string name = "n" + std::to_string(i % 17);
      int64_t r = -1;
      if (f.Add(Rec(CodeOf(who, i), name), 1, &r) != kOk) return 1;
      Send(out, i, name);
    }
    return 0;
  }
  // Every record of `want` (code: name) found by key 1 as written, and by
  // its name in key 2.
  static void ExpectEachFound(DataFileStore& f, const std::map<std::string, std::string>& want) {
    for (const auto& [code, name] : want) {
      std::string out;
      ASSERT_EQ(f.Locate(1, Pad(code, 10), &out).position, kNdxFound) << code;
      ASSERT_EQ(out, Rec(code, name)) << code;
      ASSERT_EQ(f.Index().Seek(2, Pad(name, 20)).position, kNdxFound) << code;
    }
  }
  // The file held alone takes its index as it is, and it matches the records.
  void ExpectWhole(int32_t live) {
    DataFileStore f;
    ASSERT_EQ(f.Open(Names(), TwoKeyLayout(), kOpenExclusive), kOk);
    EXPECT_FALSE(f.IndexRebuilt());
    EXPECT_EQ(f.Index().Check(), kOk);
    EXPECT_EQ(f.Index().LiveCount(), live);
    ASSERT_EQ(f.Close(), kOk);
  }
  // The file as a fresh open sees it: every record found by both keys, the
  // index matching the record file, nothing else in it.
  void ExpectRecords(const std::map<std::string, std::string>& want) {
    DataFileStore f;
    ASSERT_EQ(f.Open(Names(), TwoKeyLayout(), 0), kOk);
    EXPECT_EQ(f.Index().Check(), kOk);
    EXPECT_EQ(f.Index().LiveCount(), int32_t(want.size()));
    EXPECT_EQ(f.Records().Count(), int64_t(want.size())) << "no record written over another";
    int missing = 0;
    for (const auto& [code, name] : want) {
      std::string out;
      NdxResult res = f.Locate(1, Pad(code, 10), &out);
      if (res.position != kNdxFound || out != Rec(code, name)) {
        if (++missing < 5) ADD_FAILURE() << code << " " << out;
        continue;
      }
      // Found through key 2 as well: its entry stands among the equal names.
      NdxResult by_name = f.Index().Seek(2, Pad(name, 20));
      EXPECT_EQ(by_name.position, kNdxFound) << code;
      EXPECT_LT(f.Index().PositionOf(2, res.recno), uint32_t(f.Index().LiveCount())) << code;
    }
    EXPECT_EQ(missing, 0);
    ASSERT_EQ(f.Close(), kOk);
  }
};

TEST_F(SharedWritersTest, TwoProcessesAddingAtOnceLoseNothing) {
  constexpr int kEach = 3000;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  Child a = Start(go[0], [&](DataFileStore& f, int out) { return AddMany(f, out, 'A', kEach); });
  Child b = Start(go[0], [&](DataFileStore& f, int out) { return AddMany(f, out, 'B', kEach); });
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  int rca = -1, rcb = -1;
  std::vector<Report> got_a = Finish(a, &rca), got_b = Finish(b, &rcb);
  EXPECT_EQ(rca, 0);
  EXPECT_EQ(rcb, 0);
  EXPECT_EQ(got_a.size(), size_t(kEach));
  EXPECT_EQ(got_b.size(), size_t(kEach));
  std::map<std::string, std::string> want;
  for (const Report& r : got_a) want[CodeOf('A', r.i)] = std::string(r.name, 20);
  for (const Report& r : got_b) want[CodeOf('B', r.i)] = std::string(r.name, 20);
  ExpectRecords(want);
  ::close(go[0]);
  ::close(go[1]);
}

TEST_F(SharedWritersTest, OneProcessRewritesWhileAnotherAdds) {
  constexpr int kOld = 400, kNew = 3000, kRounds = 6;
  {
    DataFileStore f;
    ASSERT_EQ(f.Open(Names(), TwoKeyLayout(), 0), kOk);
    for (int i = 0; i < kOld; ++i) ASSERT_EQ(f.Add(Rec(CodeOf('R', i), "old"), 1, nullptr), kOk);
    ASSERT_EQ(f.Close(), kOk);
  }
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  Child adder = Start(go[0], [&](DataFileStore& f, int out) { return AddMany(f, out, 'N', kNew); });
  // Rewrites every old record's name (key 2 moves) round after round, each
  // found again by a locate; every seventh of the last round is deleted.
  Child rewriter = Start(go[0], [&](DataFileStore& f, int out) {
    for (int round = 0; round < kRounds; ++round) {
      for (int i = 0; i < kOld; ++i) {
        std::string rec;
        NdxResult res = f.Locate(1, Pad(CodeOf('R', i), 10), &rec);
        if (res.position != kNdxFound || res.error) return 1;
        std::string name = "rw" + std::to_string(round) + "-" + std::to_string(i % 23);
        rec.replace(10, 20, Pad(name, 20));
        if (f.Rewrite(res.recno, rec, 1) != kOk) return 2;
        if (round == kRounds - 1 && i % 7 == 0) {
          if (f.Delete(res.recno, 1) != kOk) return 3;
          name = "";
        }
        Send(out, i, name);
      }
    }
    return 0;
  });
  ASSERT_EQ(::write(go[1], "gg", 2), 2);
  int rca = -1, rcr = -1;
  std::vector<Report> added = Finish(adder, &rca), rewritten = Finish(rewriter, &rcr);
  EXPECT_EQ(rca, 0);
  EXPECT_EQ(rcr, 0);
  EXPECT_EQ(added.size(), size_t(kNew));
  EXPECT_EQ(rewritten.size(), size_t(kOld * kRounds));
  std::map<std::string, std::string> want;
  for (const Report& r : added) want[CodeOf('N', r.i)] = std::string(r.name, 20);
  for (const Report& r : rewritten) {  // the last report of each record holds
    if (r.name[0] == ' ') want.erase(CodeOf('R', r.i));
    else want[CodeOf('R', r.i)] = std::string(r.name, 20);
  }
  // Deleted records stay in the record file as ESC records, unless an add
  // took their number again.
  DataFileStore f;
  ASSERT_EQ(f.Open(Names(), TwoKeyLayout(), 0), kOk);
  EXPECT_EQ(f.Index().LiveCount(), int32_t(want.size()));
  EXPECT_EQ(f.Index().LiveCount() + f.Index().FreeCount(), f.Records().Count());
  EXPECT_EQ(f.Index().Check(), kOk);
  ExpectEachFound(f, want);
  ASSERT_EQ(f.Close(), kOk);
  ::close(go[0]);
  ::close(go[1]);
}

// Two opens in one process stand for two programs: what one changes, the
// other finds at its next locate, and its own changes then fit in.
TEST_F(SharedWritersTest, ALocateSeesWhatAnotherOpenChanged) {
  DataFileStore a, b;
  ASSERT_EQ(a.Open(Names(), TwoKeyLayout(), 0), kOk);
  ASSERT_EQ(b.Open(Names(), TwoKeyLayout(), 0), kOk);
  std::string out;
  int64_t r1 = -1, r2 = -1;
  ASSERT_EQ(a.Add(Rec("C1", "Smith"), 1, &r1), kOk);
  EXPECT_EQ(b.Locate(1, "C1", &out).position, kNdxFound);
  EXPECT_EQ(out, Rec("C1", "Smith"));
  ASSERT_EQ(b.Add(Rec("C2", "Jones"), 1, &r2), kOk);
  EXPECT_NE(r1, r2) << "the second open took the next number";
  EXPECT_EQ(a.Locate(2, "Jones", &out).position, kNdxFound);

  // A rewrite moves the record in key 2 for the other open too.
  std::string rec = Rec("C1", "Brown");
  ASSERT_EQ(a.Rewrite(r1, rec, 1), kOk);
  EXPECT_EQ(b.Locate(2, "Smith", &out).position, kNdxPastEnd);
  EXPECT_EQ(b.Locate(2, "Brown", &out).position, kNdxFound);
  EXPECT_EQ(ArrayOf(b.Index(), 2), ArrayOf(a.Index(), 2));

  // A delete frees the number in both; the next add takes it.
  ASSERT_EQ(b.Delete(r2, 1), kOk);
  EXPECT_NE(a.Locate(1, "C2", &out).position, kNdxFound);
  int64_t r3 = -1;
  ASSERT_EQ(a.Add(Rec("C3", "Green"), 1, &r3), kOk);
  EXPECT_EQ(r3, r2);
  EXPECT_EQ(b.Locate(1, "C3", &out).position, kNdxFound);

  // Records added by the other open while this one walks: its walk goes on
  // in the index it had, and the next locate takes them up.
  for (int i = 0; i < 200; ++i) ASSERT_EQ(a.Add(Rec("D" + std::to_string(1000 + i), "x"), 1, nullptr), kOk);
  EXPECT_EQ(b.Locate(1, "D1199", &out).position, kNdxFound);
  EXPECT_EQ(b.Index().LiveCount(), 202);
  EXPECT_EQ(b.Index().Check(), kOk);
  ASSERT_EQ(a.Close(), kOk);
  ASSERT_EQ(b.Close(), kOk);

  // The last close left the whole index, as a file held alone would.
  DataFileStore c;
  ASSERT_EQ(c.Open(Names(), TwoKeyLayout(), kOpenExclusive), kOk);
  EXPECT_FALSE(c.IndexRebuilt());
  EXPECT_EQ(c.Index().LiveCount(), 202);
  EXPECT_EQ(Get("clientes.DIR").size(), 8u + 4 * 202 * 2) << "no change log left behind";
  ASSERT_EQ(c.Close(), kOk);
}

// Two opens change the file in turn, each change taking up the other's
// last one first (the arrays following after the change lock is let go):
// after every change, the open that made it has the arrays and the cursor
// that the same change gives a file held alone, and in the end both opens,
// once they take up the rest, the same arrays. The changes touch records the
// other open just changed, among equal keys, with keys kept or moved.
TEST_F(SharedWritersTest, ChangesInTurnLeaveTheArraysAndCursorOfAFileHeldAlone) {
  struct Step {
    char who;  // 'a' or 'b'
    char op;   // 'A' add, 'R' rewrite, 'D' delete (found by code)
    const char* code;
    const char* name;
    uint16_t key;  // the key the cursor is asked in
  };
  const Step steps[] = {
      {'a', 'A', "C1", "same", 1},  {'b', 'A', "C2", "same", 2},  {'a', 'A', "C3", "same", 2},
      {'b', 'R', "C1", "other", 2}, {'a', 'R', "C1", "same", 2},  {'b', 'R', "C1", "same", 1},
      {'a', 'A', "C0", "first", 1}, {'b', 'D', "C3", "", 2},      {'a', 'A', "C4", "same", 2},
      {'b', 'R', "C4", "same", 2},  {'a', 'D', "C4", "", 1},      {'b', 'A', "C5", "last", 2},
      {'a', 'R', "C2", "zzz", 2},   {'b', 'D', "C2", "", 2},      {'a', 'A', "C6", "same", 1},
  };
  DataFileStore a, b, alone;
  ASSERT_EQ(a.Open(Names(), TwoKeyLayout(), 0), kOk);
  ASSERT_EQ(b.Open(Names(), TwoKeyLayout(), 0), kOk);
  ASSERT_EQ(alone.Open(Names("alone"), TwoKeyLayout(), kOpenExclusive), kOk);
  for (const Step& st : steps) {
    SCOPED_TRACE(std::string(1, st.who) + st.op + st.code);
    DataFileStore& f = st.who == 'a' ? a : b;
    std::string out;
    int64_t r = -1, r_alone = -1;
    if (st.op != 'A') {  // the number as the file held alone has it: f takes up nothing before its change
      ASSERT_EQ(alone.Locate(1, Pad(st.code, 10), &out).position, kNdxFound);
      r = alone.Index().Current(1);
    }
    if (st.op == 'A') {
      ASSERT_EQ(f.Add(Rec(st.code, st.name), st.key, &r), kOk);
      ASSERT_EQ(alone.Add(Rec(st.code, st.name), st.key, &r_alone), kOk);
      EXPECT_EQ(r, r_alone);
    } else if (st.op == 'R') {
      ASSERT_EQ(f.Rewrite(r, Rec(st.code, st.name), st.key), kOk);
      ASSERT_EQ(alone.Rewrite(r, Rec(st.code, st.name), st.key), kOk);
    } else {
      ASSERT_EQ(f.Delete(r, st.key), kOk);
      ASSERT_EQ(alone.Delete(r, st.key), kOk);
    }
    EXPECT_EQ(f.Index().Cursor(), alone.Index().Cursor());
    for (uint16_t k = 1; k <= 2; ++k) EXPECT_EQ(ArrayOf(f.Index(), k), ArrayOf(alone.Index(), k)) << "key " << k;
    EXPECT_EQ(f.Index().FreeList(), alone.Index().FreeList());
  }
  for (DataFileStore* f : {&a, &b}) {
    ASSERT_EQ(f->TakeUp(), kOk);
    for (uint16_t k = 1; k <= 2; ++k) EXPECT_EQ(ArrayOf(f->Index(), k), ArrayOf(alone.Index(), k)) << "key " << k;
  }
  ASSERT_EQ(a.Close(), kOk);
  ASSERT_EQ(b.Close(), kOk);
  ASSERT_EQ(alone.Close(), kOk);
  EXPECT_EQ(Get("clientes.DIR"), Get("alone.DIR")) << "the same index left";
}

// The other open's log grows past its limit and the arrays are rewritten
// (same counts, so the log header comes back at the same place) with a new
// log exactly as long as the one this open last took up: the next locate
// still takes up the rewrite, and every change after it.
TEST_F(SharedWritersTest, ALogStartedAfreshIsTakenUpWhateverItsLength) {
  DataFileStore a, b;
  ASSERT_EQ(a.Open(Names(), TwoKeyLayout(), 0), kOk);
  ASSERT_EQ(b.Open(Names(), TwoKeyLayout(), 0), kOk);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(b.Add(Rec(CodeOf('C', i), "start"), 1, nullptr), kOk);
  std::string out;
  ASSERT_EQ(a.Locate(1, Pad(CodeOf('C', 9), 10), &out).position, kNdxFound);
  int v = 0;
  auto rename = [&](int times) {  // each moves record 0 in key 2: logged
    for (int i = 0; i < times; ++i)
      ASSERT_EQ(b.Rewrite(0, Rec(CodeOf('C', 0), "v" + std::to_string(++v)), 1), kOk);
  };
  // Renamed until the log outgrows its limit and the arrays are rewritten
  // (the file shrinks); false when that never comes.
  auto until_rewritten = [&] {
    const size_t before = Get("clientes.DIR").size();
    for (int i = 0; i < 200; ++i) {
      rename(1);
      if (Get("clientes.DIR").size() < before) return true;
    }
    return false;
  };
  ASSERT_TRUE(until_rewritten());  // the arrays now hold all ten records
  rename(5);
  const std::string taken = "v" + std::to_string(v);
  ASSERT_EQ(a.Locate(2, Pad(taken, 20), &out).position, kNdxFound);
  const size_t seen = Get("clientes.DIR").size();
  ASSERT_TRUE(until_rewritten());
  size_t size = Get("clientes.DIR").size();
  for (int i = 0; i < 200 && size < seen; ++i, size = Get("clientes.DIR").size()) rename(1);
  ASSERT_EQ(size, seen) << "the new log is as long as the one taken up";
  EXPECT_EQ(a.Locate(2, Pad("v" + std::to_string(v), 20), &out).position, kNdxFound);
  EXPECT_EQ(out, Rec(CodeOf('C', 0), "v" + std::to_string(v)));
  EXPECT_NE(a.Locate(2, Pad(taken, 20), &out).position, kNdxFound);
  EXPECT_EQ(ArrayOf(a.Index(), 2), ArrayOf(b.Index(), 2));
  ASSERT_EQ(a.Close(), kOk);
  ASSERT_EQ(b.Close(), kOk);
  ExpectWhole(10);
}

// An open that saw others keeps logging its changes for a while after they
// left, then finds itself alone and keeps its changes in memory; whoever
// opens the file at any point of that finds every change, and what the
// first open changes afterwards (logged again) too.
TEST_F(SharedWritersTest, AnOpenLeftAloneStillReachesTheNextOne) {
  DataFileStore a;
  ASSERT_EQ(a.Open(Names(), TwoKeyLayout(), 0), kOk);
  std::map<std::string, std::string> want;
  auto add = [&](const std::string& code, const std::string& name) {
    ASSERT_EQ(a.Add(Rec(code, name), 1, nullptr), kOk);
    want[code] = name;
  };
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE(step);
    {
      DataFileStore b;
      ASSERT_EQ(b.Open(Names(), TwoKeyLayout(), 0), kOk);
      add(CodeOf('A', step * 1000), "first");  // logged: b is there
      for (const auto& [code, name] : want) {
        std::string out;
        ASSERT_EQ(b.Locate(1, Pad(code, 10), &out).position, kNdxFound) << code;
        ASSERT_EQ(out, Rec(code, name));
      }
      ASSERT_EQ(b.Close(), kOk);
    }
    // Alone now: a few changes, or enough that a finds out (and its last
    // ones stay in its memory), each rewriting the previous record's name.
    const int n = step == 0 ? 5 : 700;
    for (int i = 1; i <= n; ++i) {
      add(CodeOf('A', step * 1000 + i), "n" + std::to_string(i % 9));
      std::string rec;
      ASSERT_EQ(a.Locate(1, Pad(CodeOf('A', step * 1000 + i - 1), 10), &rec).position, kNdxFound);
      rec.replace(10, 20, Pad("rw" + std::to_string(i), 20));
      ASSERT_EQ(a.Rewrite(a.Index().Current(1), rec, 1), kOk);
      want[CodeOf('A', step * 1000 + i - 1)] = "rw" + std::to_string(i);
    }
  }
  DataFileStore c;
  ASSERT_EQ(c.Open(Names(), TwoKeyLayout(), 0), kOk);
  add("Z00001", "late");  // logged again: c is there
  ExpectEachFound(c, want);
  EXPECT_EQ(c.Index().LiveCount(), int32_t(want.size()));
  EXPECT_EQ(c.Index().Check(), kOk);
  ASSERT_EQ(c.Close(), kOk);
  ASSERT_EQ(a.Close(), kOk);
  ExpectWhole(int32_t(want.size()));
}

// Two programs add and rewrite at once; one of them is killed at a random
// moment (fixed seed) while the other goes on to its end. Every change
// either one reported is in the file, found by both keys, and the index
// the survivor leaves (or the next open's check) lists every live record.
TEST_F(SharedWritersTest, AWriterKilledWhileAnotherWritesLosesNothingReported) {
  std::mt19937 rng(20261212);
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE(round);
    std::filesystem::remove("clientes.FD");
    std::filesystem::remove("clientes.DIR");
    auto work = [round](char who, int n) {
      return [round, who, n](DataFileStore& f, int out) {
        for (int i = 0; i < n; ++i) {
          std::string code = CodeOf(who, round * 10000 + i), name = "n" + std::to_string(i % 11);
          int64_t r = -1;
          if (f.Add(Rec(code, name), 1, &r) != kOk) return 1;
          if (i % 3 == 2) {  // the record's name rewritten: key 2 moves
            name = "rw" + std::to_string(i);
            if (f.Rewrite(r, Rec(code, name), 1) != kOk) return 2;
          }
          Send(out, i, name);
        }
        return 0;
      };
    };
    const int kill_after = 50 + int(rng() % 1500);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    Child victim = Start(go[0], work('K', 1000000));
    Child survivor = Start(go[0], work('S', 2000));
    ASSERT_EQ(::write(go[1], "gg", 2), 2);
    std::map<std::string, std::string> want;
    Report r;
    for (int got = 0; got < kill_after && ::read(victim.reports, &r, sizeof r) == sizeof r; ++got)
      want[CodeOf('K', round * 10000 + r.i)] = std::string(r.name, 20);
    ::usleep(useconds_t(rng() % 300));
    ::kill(victim.pid, SIGKILL);
    int rck = -1, rcs = -1;
    for (const Report& k : Finish(victim, &rck)) want[CodeOf('K', round * 10000 + k.i)] = std::string(k.name, 20);
    EXPECT_EQ(rck, 100 + SIGKILL);
    std::vector<Report> done = Finish(survivor, &rcs);
    EXPECT_EQ(rcs, 0);
    EXPECT_EQ(done.size(), 2000u);
    for (const Report& s : done) want[CodeOf('S', round * 10000 + s.i)] = std::string(s.name, 20);
    // A record the victim wrote but did not report may be there too.
    DataFileStore f;
    ASSERT_EQ(f.Open(Names(), TwoKeyLayout(), 0), kOk);
    EXPECT_EQ(f.Index().Check(), kOk);
    EXPECT_EQ(int64_t(f.Index().LiveCount()) + f.Index().FreeCount(), f.Records().Count());
    EXPECT_LE(f.Index().LiveCount(), int32_t(want.size()) + 1);
    ExpectEachFound(f, want);
    ASSERT_EQ(f.Close(), kOk);
    ::close(go[0]);
    ::close(go[1]);
  }
}


// The index file as the format reads it: F, N and the K arrays, whatever
// follows them left out.
struct IndexOnDisk {
  int32_t free = -1, live = -1;
  std::vector<int32_t> key1;
};
IndexOnDisk ReadIndex(const std::string& bytes) {
  IndexOnDisk ix;
  if (bytes.size() < 8) return ix;
  std::memcpy(&ix.free, bytes.data(), 4);
  std::memcpy(&ix.live, bytes.data() + 4, 4);
  const size_t at = 8 + 4 * size_t(ix.free);
  for (int32_t i = 0; i < ix.live && at + 4 * size_t(i) + 4 <= bytes.size(); ++i) {
    int32_t r;
    std::memcpy(&r, bytes.data() + at + 4 * size_t(i), 4);
    ix.key1.push_back(r);
  }
  return ix;
}

// Where the log after the arrays of an index file's bytes begins (the
// arrays of two keys), its generation (0: none) and where its counted
// entries end (records of 40 bytes).
size_t LogAt(const std::string& ix) {
  IndexOnDisk d = ReadIndex(ix);
  return 8 + 4 * size_t(d.free) + 4 * size_t(d.live) * 2;
}
uint64_t LogField(const std::string& ix, size_t offset) {
  const size_t at = LogAt(ix);
  if (ix.size() < at + 24 || ix.compare(at, 5, "IXLOG") != 0) return 0;
  uint64_t v = 0;
  std::memcpy(&v, ix.data() + at + offset, 8);
  return v;
}
uint64_t LogGeneration(const std::string& ix) { return LogField(ix, 8); }
size_t LogEnd(const std::string& ix) { return LogAt(ix) + 24 + 48 * size_t(LogField(ix, 16)); }

// Every rewrite of the arrays starts a log of a generation never used
// before, also in programs forked from one that drew generations already:
// an open that found its old generation again where its log was would take
// the rewritten file for the one it knows. Two children, one after the
// other, each rewrite the arrays (a first logged change where the file has
// no log, a close after logged changes while another open goes on).
TEST_F(SharedWritersTest, ProgramsForkedFromOneNeverReuseAGeneration) {
  {
    DataFileStore a, b;
    ASSERT_EQ(a.Open(Names(), TwoKeyLayout(), 0), kOk);
    ASSERT_EQ(b.Open(Names(), TwoKeyLayout(), 0), kOk);
    ASSERT_EQ(a.Add(Rec("P1", "parent"), 1, nullptr), kOk);
    ASSERT_NE(LogGeneration(Get("clientes.DIR")), 0u) << "the parent drew a generation";
    ASSERT_EQ(a.Close(), kOk);
    ASSERT_EQ(b.Close(), kOk);
  }
  std::vector<uint64_t> seen;
  for (int child = 0; child < 2; ++child) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(out[0]);
      DataFileStore a, b;
      if (a.Open(Names(), TwoKeyLayout(), 0) != kOk || b.Open(Names(), TwoKeyLayout(), 0) != kOk) ::_exit(1);
      uint64_t g[2];
      for (int i = 0; i < 2; ++i)  // the second one is logged as an entry
        if (a.Add(Rec("C" + std::to_string(child * 2 + i), "child"), 1, nullptr) != kOk) ::_exit(2);
      g[0] = LogGeneration(Get("clientes.DIR"));
      if (a.Close() != kOk) ::_exit(3);
      g[1] = LogGeneration(Get("clientes.DIR"));
      (void)!::write(out[1], g, sizeof g);
      ::_exit(0);  // b goes away with the process, as a program that ends
    }
    ::close(out[1]);
    uint64_t g[2] = {0, 0};
    EXPECT_EQ(::read(out[0], g, sizeof g), ssize_t(sizeof g));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    seen.insert(seen.end(), g, g + 2);
  }
  for (size_t i = 1; i < seen.size(); ++i) {
    if (seen[i] == seen[i - 1]) continue;  // the same log, only entries added
    for (size_t k = 0; k + 1 < i; ++k) EXPECT_NE(seen[i], seen[k]) << "generation " << i << " used again";
  }
}

// An open that closes while another goes on leaves the whole index in the
// file's own format, and the last to close leaves nothing after it; two
// opens closing one right after the other, each having changed the file,
// leave it as one held alone would.
TEST_F(SharedWritersTest, EveryCloseLeavesTheWholeIndex) {
  DataFileStore a, b;
  ASSERT_EQ(a.Open(Names(), TwoKeyLayout(), 0), kOk);
  ASSERT_EQ(b.Open(Names(), TwoKeyLayout(), 0), kOk);
  int64_t r = -1;
  for (int i = 0; i < 30; ++i) ASSERT_EQ(a.Add(Rec("A" + std::to_string(100 + i), "a"), 1, nullptr), kOk);
  for (int i = 0; i < 30; ++i) ASSERT_EQ(b.Add(Rec("B" + std::to_string(100 + i), "b"), 1, &r), kOk);
  ASSERT_EQ(b.Delete(r, 1), kOk);
  ASSERT_EQ(a.Close(), kOk);
  IndexOnDisk mid = ReadIndex(Get("clientes.DIR"));
  EXPECT_EQ(mid.live, 59) << "what b changed is in the arrays, not only in a log after them";
  EXPECT_EQ(mid.free, 1);
  EXPECT_EQ(mid.key1.size(), 59u);
  ASSERT_EQ(b.Add(Rec("C100", "c"), 1, nullptr), kOk);
  ASSERT_EQ(b.Close(), kOk);
  // C100 took the freed number.
  EXPECT_EQ(Get("clientes.DIR").size(), 8u + 4 * 60 * 2) << "the last close leaves no log";

  ASSERT_EQ(a.Open(Names(), TwoKeyLayout(), 0), kOk);
  ASSERT_EQ(b.Open(Names(), TwoKeyLayout(), 0), kOk);
  ASSERT_EQ(a.Add(Rec("D100", "d"), 1, nullptr), kOk);
  ASSERT_EQ(b.Add(Rec("D101", "d"), 1, nullptr), kOk);
  ASSERT_EQ(b.Close(), kOk);
  ASSERT_EQ(a.Close(), kOk);
  EXPECT_EQ(Get("clientes.DIR").size(), 8u + 4 * 62 * 2);
  ExpectWhole(62);
}

// A logging open writes its entries with room after them, then stores the
// next ones in that room. When another open cuts the file meanwhile (its
// arrays rewritten at a close, or a log outgrowing its limit), the room is
// gone: the next change finds the new log and writes past nothing (a store
// past the end would kill the program). A newcomer, or the survivor's
// close, finds every change; the room itself is never taken for entries.
TEST_F(SharedWritersTest, ARoomAfterTheLogCutByAnotherIsNeverWrittenThrough) {
  struct Case {
    const char* name;
    bool close_other;  // cut by the other's close, else by its log's limit
  };
  for (const Case& c : {Case{"cut by a close", true}, Case{"cut by a full log", false}}) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("clientes.FD");
    std::filesystem::remove("clientes.DIR");
    std::map<std::string, std::string> want;
    DataFileStore a, b;
    ASSERT_EQ(a.Open(Names(), TwoKeyLayout(), 0), kOk);
    ASSERT_EQ(b.Open(Names(), TwoKeyLayout(), 0), kOk);
    auto add = [&](DataFileStore& f, char who, int i) {
      ASSERT_EQ(f.Add(Rec(CodeOf(who, i), "n" + std::to_string(i % 5)), 1, nullptr), kOk);
      want[CodeOf(who, i)] = "n" + std::to_string(i % 5);
    };
    for (int i = 0; i < 3; ++i) add(a, 'A', i);  // logged, with room after
    const uint64_t first = LogGeneration(Get("clientes.DIR"));
    ASSERT_NE(first, 0u);
    ASSERT_GT(Get("clientes.DIR").size(), LogEnd(Get("clientes.DIR"))) << "room after the log";
    if (c.close_other) {
      ASSERT_EQ(b.Close(), kOk);
      EXPECT_EQ(Get("clientes.DIR").size(), LogEnd(Get("clientes.DIR"))) << "the room cut away";
    } else {
      for (int i = 0; i < 200 && LogGeneration(Get("clientes.DIR")) == first; ++i) add(b, 'B', i);
    }
    ASSERT_NE(LogGeneration(Get("clientes.DIR")), first) << "the other open rewrote the arrays";
    for (int i = 3; i < 80; ++i) add(a, 'A', i);  // past the first room, into the next
    {
      DataFileStore late;
      ASSERT_EQ(late.Open(Names(), TwoKeyLayout(), 0), kOk);
      ExpectEachFound(late, want);
      EXPECT_EQ(late.Index().LiveCount(), int32_t(want.size()));
      EXPECT_EQ(late.Index().Check(), kOk);
      ASSERT_EQ(late.Close(), kOk);
    }
    if (!c.close_other) {
      ExpectEachFound(b, want);
      ASSERT_EQ(b.Close(), kOk);
    }
    ASSERT_EQ(a.Close(), kOk);
    ExpectRecords(want);
    EXPECT_EQ(Get("clientes.DIR").size(), 8u + 4 * 2 * want.size()) << "the last close leaves no room";
  }
}

// A writer killed right after its changes (entries stored in the room after
// the log, nothing closed or synced): the open that goes on, a newcomer
// and the file held alone afterwards find every change it reported.
TEST_F(SharedWritersTest, AWriterKilledAfterStoringItsEntriesLosesNone) {
  DataFileStore a;
  ASSERT_EQ(a.Open(Names(), TwoKeyLayout(), 0), kOk);
  ASSERT_EQ(a.Add(Rec("A00000", "a"), 1, nullptr), kOk);
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  Child c = Start(go[0], [](DataFileStore& f, int out) {
    if (AddMany(f, out, 'K', 150) != 0) return 1;
    ::raise(SIGKILL);
    return 2;
  });
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int rc = -1;
  std::vector<Report> got = Finish(c, &rc);
  EXPECT_EQ(rc, 100 + SIGKILL);
  ASSERT_EQ(got.size(), 150u);
  std::map<std::string, std::string> want{{"A00000", "a"}};
  for (const Report& r : got) want[CodeOf('K', r.i)] = std::string(r.name, 20).substr(0, std::string(r.name, 20).find(' '));
  ASSERT_GT(Get("clientes.DIR").size(), LogEnd(Get("clientes.DIR"))) << "the killed writer left room after its log";
  ASSERT_EQ(a.TakeUp(), kOk);
  ExpectEachFound(a, want);
  {
    DataFileStore late;
    ASSERT_EQ(late.Open(Names(), TwoKeyLayout(), 0), kOk);
    ExpectEachFound(late, want);
    EXPECT_EQ(late.Index().Check(), kOk);
    ASSERT_EQ(late.Close(), kOk);
  }
  ASSERT_EQ(a.Add(Rec("A00001", "a"), 1, nullptr), kOk);
  want["A00001"] = "a";
  ASSERT_EQ(a.Close(), kOk);
  ExpectRecords(want);
  ::close(go[0]);
  ::close(go[1]);
}

// Opens that come together load and check the index at the same time: an
// open goes ahead while another holds the change lock to read, as a loading
// open does (a change still waits for both).
TEST_F(SharedWritersTest, AnOpenLoadsWhileAnotherIsLoading) {
  {
    DataFileStore f;
    ASSERT_EQ(f.Open(Names(), TwoKeyLayout(), 0), kOk);
    ASSERT_EQ(f.Add(Rec("C1", "Smith"), 1, nullptr), kOk);
    ASSERT_EQ(f.Close(), kOk);
  }
  DataFileStore loading;
  ASSERT_EQ(loading.Open(Names(), TwoKeyLayout(), 0), kOk);
  ASSERT_EQ(loading.Index().IndexFile().Hold(BlockLock::kShared), kOk);
  DataFileStore other;
  auto opened = std::async(std::launch::async, [&] { return other.Open(Names(), TwoKeyLayout(), 0); });
  const bool waited = opened.wait_for(std::chrono::seconds(20)) != std::future_status::ready;
  loading.Index().IndexFile().Hold(BlockLock::kUnlock);
  EXPECT_FALSE(waited) << "the open waited for another open's load";
  ASSERT_EQ(opened.get(), kOk);
  std::string out;
  EXPECT_EQ(other.Locate(1, "C1", &out).position, kNdxFound);
  ASSERT_EQ(other.Close(), kOk);
  ASSERT_EQ(loading.Close(), kOk);
}

// A writer killed between writing a new record and logging it leaves a
// record no index lists. The next add of another open takes its number and
// writes over it (the add it belonged to never completed), so that the file
// holds exactly the records added and the index matches it with no rebuild.
TEST_F(SharedWritersTest, ARecordAKilledWriterNeverLoggedIsWrittenOver) {
  DataFileStore a, b;
  ASSERT_EQ(a.Open(Names(), TwoKeyLayout(), 0), kOk);
  ASSERT_EQ(b.Open(Names(), TwoKeyLayout(), 0), kOk);
  int64_t r1 = -1, r2 = -1;
  ASSERT_EQ(a.Add(Rec("C1", "Smith"), 1, &r1), kOk);
  ASSERT_EQ(b.Add(Rec("C2", "Jones"), 1, &r2), kOk);
  Put("clientes.FD", Get("clientes.FD") + Rec("K1", "never logged"));
  int64_t r3 = -1;
  ASSERT_EQ(a.Add(Rec("C3", "Green"), 1, &r3), kOk);
  EXPECT_EQ(r3, 2) << "the number after the records the others logged";
  std::string out;
  EXPECT_EQ(b.Locate(1, "C3", &out).position, kNdxFound);
  EXPECT_EQ(out, Rec("C3", "Green"));
  ASSERT_EQ(b.Close(), kOk);
  ASSERT_EQ(a.Close(), kOk);
  ExpectRecords({{"C1", "Smith"}, {"C2", "Jones"}, {"C3", "Green"}});
  ExpectWhole(3);
}

// A record file ending in part of a record: while another open holds the
// file, that is a record being appended, and an open goes ahead counting
// the whole records; with nobody else it is refused (130) until repaired.
TEST_F(SharedWritersTest, APartialRecordIsRefusedOnlyWhenNobodyIsAppending) {
  {
    DataFileStore f;
    ASSERT_EQ(f.Open(Names(), TwoKeyLayout(), 0), kOk);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(f.Add(Rec("K" + std::to_string(i), "k"), 1, nullptr), kOk);
    ASSERT_EQ(f.Close(), kOk);
  }
  DataFileStore holder;
  ASSERT_EQ(holder.Open(Names(), TwoKeyLayout(), 0), kOk);
  Put("clientes.FD", Get("clientes.FD") + Rec("K9", "half").substr(0, 17));
  DataFileStore other;
  ASSERT_EQ(other.Open(Names(), TwoKeyLayout(), 0), kOk) << "the append under way is no fault";
  EXPECT_EQ(other.Records().Count(), 5);
  EXPECT_EQ(other.Index().LiveCount(), 5);
  ASSERT_EQ(other.Close(), kOk);
  ASSERT_EQ(holder.Close(), kOk);
  DataFileStore alone;
  EXPECT_EQ(alone.Open(Names(), TwoKeyLayout(), 0), kStDiskIo) << "left behind, it is refused";
}

// Four programs open the file, change it and close it again, over and over,
// all at once: no open is refused, none fails, and the index the last one
// leaves lists every live record and every deleted one, with no log left.
TEST_F(SharedWritersTest, FourProgramsOpeningAndClosingInALoop) {
  constexpr int kProcs = 4, kRounds = 200;
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<Child> children;
  for (int p = 0; p < kProcs; ++p) {
    Child c;
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    c.pid = ::fork();
    if (c.pid == 0) {
      ::close(out[0]);
      char ch;
      if (::read(go[0], &ch, 1) != 1) ::_exit(9);
      for (int i = 0; i < kRounds; ++i) {
        DataFileStore f;
        if (f.Open(Names(), TwoKeyLayout(), 0) != kOk) ::_exit(10);
        int64_t r = -1;
        if (f.Add(Rec(CodeOf(char('A' + p), i), "kept"), 1, nullptr) != kOk) ::_exit(11);
        if (f.Add(Rec(CodeOf(char('a' + p), i), "gone"), 1, &r) != kOk) ::_exit(12);
        if (f.Delete(r, 1) != kOk) ::_exit(13);
        if (f.Close() != kOk) ::_exit(14);
      }
      ::_exit(0);
    }
    ::close(out[1]);
    c.reports = out[0];
    children.push_back(c);
  }
  ASSERT_EQ(::write(go[1], "gggg", kProcs), kProcs);
  for (const Child& c : children) {
    int rc = -1;
    Finish(c, &rc);
    EXPECT_EQ(rc, 0) << "10: an open refused or failed";
  }
  EXPECT_EQ(Get("clientes.DIR").size() % 4, 0u);
  IndexOnDisk ix = ReadIndex(Get("clientes.DIR"));
  EXPECT_EQ(ix.live, kProcs * kRounds);
  EXPECT_EQ(int64_t(ix.live) + ix.free, int64_t(Get("clientes.FD").size() / 40)) << "every deleted record is free";
  EXPECT_EQ(Get("clientes.DIR").size(), 8u + 4 * size_t(ix.free) + 4 * size_t(ix.live) * 2) << "no log left";
  ExpectWhole(kProcs * kRounds);
  ::close(go[0]);
  ::close(go[1]);
}

}  // namespace
}  // namespace eng::test::datafile
