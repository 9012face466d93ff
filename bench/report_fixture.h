// The customer list of the report benchmarks: n records of a one-file
// dictionary (BRDICC.DAT: CODE 10, NAME 30, CITY 20; key 1 CODE) written to
// the current folder through the record layer, the template "list.pdc"
// (page header, a body line per record with a numbered total, a total
// line), the same rows in an SQLite table "clientes" of "peer.db", and the
// peer's CSV export of them in key order (its rows stepped and written with
// one formatted write each, as its shell does).
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/builtins/fn_builtins.h"
#include "core/proc/exec_handlers.h"
#include "core/store/dyn_strings.h"
#include "core/store/obj_table.h"
#include "core/store/runtime.h"
#include "core/store/var_store.h"
#include "core/text/str_pair.h"
#include "data/dict/dictionary.h"
#include "data/dict/field_ref.h"
#include "data/dict/record_buffer.h"
#include "data/records/fn_records.h"
#include "data/records/record_layer.h"
#include "output/devices/device_statements.h"
#include "output/reports/report_runner.h"

namespace eng::bench {

struct CustomerRow {
  std::string code, name, city;
};

inline std::vector<CustomerRow> CustomerRows(int n) {
  std::vector<CustomerRow> v;
  v.reserve(size_t(n));
  static const char* cities[] = {"Madrid", "Soria", "Avila", "Lugo", "Cadiz", "Teruel", "Huesca", "Zamora"};
  for (int i = 1; i <= n; ++i) {
    char code[16], name[40];
    std::snprintf(code, sizeof code, "C%08d", i);
    std::snprintf(name, sizeof name, "CLIENTE DE PRUEBA %05d", i % 977);
    v.push_back({code, name, cities[i % 8]});
  }
  return v;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh runtime with the dictionary, the records and the template.
inline void SetUpCustomerReport(const std::vector<CustomerRow>& rows) {
  WriteFile("BRDICC.DAT", "01**01CLIENTES\n01       010 ACODE\n01       030 ANAME\n01       020 ACITY\n31<0001010\n");
  CoreRuntimeReset();
  MemSetLimits(512, 0xFFFF);
  DynStrInit();
  ObjTableInit();
  DictLoad(StrOf(""), StrOf("BR"), StrOf(""));
  VarInitSystem();
  FnInstallValueBuiltins();
  DataInstallRecordBuiltins();
  DataInstallFieldAccess();
  ExecRegisterHandlers();
  OutputInstall();
  DataFileOpen(1, 8);
  for (const CustomerRow& r : rows) {
    DataFileMove(1, 1);
    BufSetField(1, 1, StrOf(r.code));
    BufSetField(1, 2, StrOf(r.name));
    BufSetField(1, 3, StrOf(r.city));
    DataFileAddRecord(1);
  }
  DataFileClose(1);
  const std::string body = "03001" + std::string(10, '\\') + "|" + std::string(30, '\\') + "|" +
                           std::string(20, '\\') + "|#######" + "\x19" + ",,,1 /TOTALBASE%=1";
  WriteFile("list.pdc", "01001LISTADO DE CLIENTES|Pag.|#####\x17,,_DEVPAG\n02001" + std::string(70, '-') +
                            "\x17\n" + body + "\n00001\tTotal|#######\x18,_#(4)\n");
}

// The report of every customer to the device ("report.txt /LP:66", ...).
inline Status RunCustomerReport(const std::string& device) {
  DataFileOpen(1, 1 | 8);
  Status s = ReportRun(device, "list.pdc", "", "", "\xFF", 0, "NONE", "", nullptr);
  DataFileClose(1);
  return s;
}

// "peer.db" with the rows, opened.
inline sqlite3* CustomerDb(const std::vector<CustomerRow>& rows) {
  std::remove("peer.db");
  sqlite3* db = nullptr;
  sqlite3_open("peer.db", &db);
  sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                   "CREATE TABLE clientes(code TEXT PRIMARY KEY, name TEXT, city TEXT); BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO clientes VALUES(?,?,?)", -1, &ins, nullptr);
  for (const CustomerRow& r : rows) {
    sqlite3_bind_text(ins, 1, r.code.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 2, r.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(ins, 3, r.city.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  return db;
}

inline void SqliteCsv(sqlite3* db, const std::string& out) {
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "SELECT code, name, city FROM clientes ORDER BY code", -1, &st, nullptr);
  std::FILE* f = std::fopen(out.c_str(), "wb");
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::fprintf(f, "%s,\"%s\",%s\r\n", sqlite3_column_text(st, 0), sqlite3_column_text(st, 1),
                 sqlite3_column_text(st, 2));
  }
  std::fclose(f);
  sqlite3_finalize(st);
}

}  // namespace eng::bench
