#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "graph/sp_settings.h"
#include "shell/items/item_share.h"

// The plot kinds, as the type of a function record.
enum PlotType : int32_t { kXYPlot = 0, kParamPlot = 1, kSpectrogramPlot = 2, kWavePlot = 3, kScatterPlot = 4,
                          kWaterfallPlot = 5 };

// The settings of one plotted input of a graph: its name (that of the input,
// the data set and the plotted function), its view and its look. AssignParams
// copies a record of the same kind and leaves in the change bits what
// differed; each kind calls its parent's AssignParams first.
class SSPFunctionParams : public SSPSettings {
 public:
  SSPFunctionParams(std::wstring name, int32_t view) : m_strName(std::move(name)), m_nView(view) {}

  // A source of another kind assigns only the common fields.
  virtual void AssignParams(const SSPFunctionParams& other);
  virtual int32_t GetType() const = 0;
  // A copy of the same kind, change bits included.
  virtual std::unique_ptr<SSPFunctionParams> Clone() const = 0;

  std::wstring m_strName;
  int32_t m_nView;        // 1 to 8; 0 shows the plot nowhere
  bool m_bActive = false;  // the data set takes data
  int32_t m_nTag = 0;
  // The item to bind to the data set. A share from the moment it is
  // recorded, so that deleting the item before the commit frees nothing the
  // graph will use.
  CItemShare m_pItem;
  bool m_bItemChanged = false;  // m_pItem was set and waits to be bound

 protected:
  SSPFunctionParams(const SSPFunctionParams& other) = default;
};

class SSPXYFunctionParams : public SSPFunctionParams {
 public:
  SSPXYFunctionParams(std::wstring name, int32_t view) : SSPFunctionParams(std::move(name), view) {}
  void AssignParams(const SSPFunctionParams& other) override;
  int32_t GetType() const override { return kXYPlot; }
  std::unique_ptr<SSPFunctionParams> Clone() const override;

  double m_dGapValue = 0.0;
  int32_t m_nStyle = 0;  // bits 0-1 lines, points, area, none; bit 2 leaves gap values out; bits 3.. symbol
  platform::Pen m_lpPen{platform::PS_SOLID, 1, platform::Rgb(255, 255, 255)};
  platform::Color m_crPrint = 0;
};

class SSPParamFunctionParams : public SSPFunctionParams {
 public:
  SSPParamFunctionParams(std::wstring name, int32_t view) : SSPFunctionParams(std::move(name), view) {}
  void AssignParams(const SSPFunctionParams& other) override;
  int32_t GetType() const override { return kParamPlot; }
  std::unique_ptr<SSPFunctionParams> Clone() const override;

  int32_t m_nCount = 100;
  double m_dGapValue = 0.0;
  int32_t m_nStyle = 0;
  platform::Pen m_lpPen{platform::PS_SOLID, 1, platform::Rgb(255, 255, 255)};
  platform::Color m_crPrint = 0;
};

class SSPSpectrogramParams : public SSPFunctionParams {
 public:
  static constexpr int32_t kMaxColors = 256;

  // With the default palette of 16 colours.
  SSPSpectrogramParams(std::wstring name, int32_t view);
  // Compares and copies only the counted entries of each table.
  void AssignParams(const SSPFunctionParams& other) override;
  int32_t GetType() const override { return kSpectrogramPlot; }
  std::unique_ptr<SSPFunctionParams> Clone() const override;
  // m_nColors and m_nPrintColors within 0 .. kMaxColors.
  int32_t ColorCount() const;
  int32_t PrintColorCount() const;

  int32_t m_nCount = 100;
  int32_t m_nOption = 0;
  // Each table has its own count: a palette given for the printer leaves
  // the screen's as it was.
  int32_t m_nColors = 16;
  int32_t m_nPrintColors = 16;
  std::array<platform::Color, kMaxColors> m_crColors{};
  std::array<platform::Color, kMaxColors> m_crPrintColors{};
};

class SSPWaveFunctionParams : public SSPFunctionParams {
 public:
  SSPWaveFunctionParams(std::wstring name, int32_t view) : SSPFunctionParams(std::move(name), view) {}
  void AssignParams(const SSPFunctionParams& other) override;
  int32_t GetType() const override { return kWavePlot; }
  std::unique_ptr<SSPFunctionParams> Clone() const override;

  int32_t m_nCount = 100;
  bool m_bWrap = false;
  int32_t m_nDrawMode = 0;
  platform::Color m_crColor = platform::Rgb(255, 255, 255);
  platform::Color m_crPrint = 0;
};

class SSPScatterFunctionParams : public SSPFunctionParams {
 public:
  SSPScatterFunctionParams(std::wstring name, int32_t view) : SSPFunctionParams(std::move(name), view) {}
  void AssignParams(const SSPFunctionParams& other) override;
  int32_t GetType() const override { return kScatterPlot; }
  std::unique_ptr<SSPFunctionParams> Clone() const override;

  int32_t m_nSymbol = 0;
  platform::Pen m_lpPen{platform::PS_SOLID, 1, platform::Rgb(255, 255, 255)};
  platform::Color m_crPrint = 0;
};

// Every assignment marks kChangedWaterfall, whether or not anything differed.
class SSPWaterfallParams : public SSPFunctionParams {
 public:
  SSPWaterfallParams(std::wstring name, int32_t view) : SSPFunctionParams(std::move(name), view) {}
  void AssignParams(const SSPFunctionParams& other) override;
  int32_t GetType() const override { return kWaterfallPlot; }
  std::unique_ptr<SSPFunctionParams> Clone() const override;

  int32_t m_nCount = 0;
  int32_t m_nDepth = 100;
  platform::Pen m_lpPen{platform::PS_SOLID, 1, platform::Rgb(255, 255, 255)};
  platform::Color m_crPenPrint = 0;
  platform::Color m_crSecond = 0;
  platform::Color m_crSecondPrint = platform::Rgb(255, 255, 255);
  platform::Color m_crThird = platform::Rgb(255, 255, 255);
  platform::Color m_crFourth = 0;
};
