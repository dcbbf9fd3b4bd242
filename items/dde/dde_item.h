#pragma once

#include <cstdint>
#include <string>

class CDDETopic;

// An item of a DDE topic: answers requests and pokes in the formats it lists.
// Format lists are zero-terminated arrays of clipboard format ids.
class CDDEItem {
 public:
  virtual ~CDDEItem() = default;

  // False when the item gives nothing; true with no bytes for a format it
  // does not hold. `lost` receives the first character that the answer's
  // code page lacks (it went as "?"); it stays 0 when there was none.
  virtual bool Request(uint32_t format, std::string& data, wchar_t& lost);
  virtual bool Poke(uint32_t format, const std::string& data);
  // True when the format occurs in the item's list.
  virtual bool IsSupportedFormat(uint32_t format);
  virtual const uint32_t* GetFormatList() const { return nullptr; }
  virtual bool CanAdvise(uint32_t format) { return IsSupportedFormat(format); }

  void SetName(const std::wstring& name) { m_strName = name; }
  const std::wstring& GetName() const { return m_strName; }
  CDDETopic* GetTopic() const { return m_pTopic; }
  void SetTopic(CDDETopic* topic) { m_pTopic = topic; }

 private:
  std::wstring m_strName;
  CDDETopic* m_pTopic = nullptr;  // the topic that added it last
};

// TEXT then UNICODETEXT.
extern const uint32_t kDdeTextFormats[];

// An item holding one text, requested and poked as TEXT or UNICODETEXT.
class CDDEStringItem : public CDDEItem {
 public:
  bool Request(uint32_t format, std::string& data, wchar_t& lost) override;
  bool Poke(uint32_t format, const std::string& data) override;
  const uint32_t* GetFormatList() const override { return kDdeTextFormats; }
  virtual void OnPoke() {}
  // Sets the value and serves the advise loops on this item again.
  virtual void SetData(const std::wstring& text);
  virtual const std::wstring& GetData() const { return m_strValue; }

 private:
  std::wstring m_strValue;
};
