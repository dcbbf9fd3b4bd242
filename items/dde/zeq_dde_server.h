#pragma once

#include <cstdint>
#include <string>

#include "items/dde/dde_item.h"
#include "items/dde/dde_server.h"

class CShellEnv;

// The program's DDE server: besides "System" it serves the application topic
// "ZEQ", whose executes run as commands of the master shell and whose item
// "CommandList" says "OPEN". It keeps the last status text and the four
// conversation formats that DDECONV items name by index.
class CZeqDDEServer : public CDDEServer {
 public:
  static constexpr int kFormatSlots = 4;  // 0 TEXT, 1 XlTable, 2 CSV, 3 UNICODETEXT

  CZeqDDEServer();
  ~CZeqDDEServer() override;

  void SetEnvironment(CShellEnv* env) { m_pEnv = env; }
  bool OnCreate() override;
  void Status(const std::wstring& text) override;
  // Into the environment's log, without waiting for a shell.
  void Log(const std::wstring& line) override;
  const std::wstring& GetLastStatus() const { return m_strStatus; }
  // The command an execute on "ZEQ" posts to the master shell: "DDE" and the
  // executed text, read as one line of a macro file is (its comment goes),
  // as one quoted word, its special characters escaped, so that the text
  // arrives whole however the command line is read.
  static std::wstring MasterCommand(const std::wstring& executed);

 private:
  class ApplicationTopic : public CDDETopic {
   public:
    explicit ApplicationTopic(CZeqDDEServer& server) : m_server(server) {}
    bool Exec(const std::wstring& command) override;

   private:
    CZeqDDEServer& m_server;
  };

  CShellEnv* m_pEnv = nullptr;
  ApplicationTopic m_topic;
  CDDEStringItem m_commandList;
  std::wstring m_strStatus;
};
