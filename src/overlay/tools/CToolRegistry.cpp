/*
 * Builds each tool once, owned by m_tools in the order of the numbers in CToolRegistry.h, so At is
 * a plain index. The marker, text and laser are also kept as raw pointers for the overlay to reach
 * by type. These stay valid for the registry's life because moving a unique_ptr into the vector
 * leaves the object where it is.
 */
#include "CToolRegistry.h"

#include "CEraserTool.h"
#include "CLaserTool.h"
#include "CMarkerTool.h"
#include "CPenTool.h"
#include "CRegionTool.h"
#include "CShapeTool.h"
#include "CTextTool.h"

CToolRegistry::CToolRegistry(IToolHost& host, QRect& clipRegion, CTextWindow& textWindow,
                             IDisplayServer& displayServer) {
    auto marker = std::make_unique<CMarkerTool>(host);
    auto text = std::make_unique<CTextTool>(host, textWindow, displayServer);
    // The raw pointers are taken before the owners move into the vector.
    m_marker = marker.get();
    m_text = text.get();
    // In the order of their numbers.
    m_tools.push_back(std::make_unique<CPenTool>(host));
    m_tools.push_back(std::move(marker));
    m_tools.push_back(std::make_unique<CEraserTool>(host));
    m_tools.push_back(std::make_unique<CRegionTool>(host, clipRegion));
    m_tools.push_back(std::move(text));
    // The four shapes use the pen's ink with live keys and take numbers 5 to 8 in this order.
    for (const auto shape : {CShapeTool::EShape::Line, CShapeTool::EShape::Arrow,
                             CShapeTool::EShape::Rectangle, CShapeTool::EShape::Ellipse})
        m_tools.push_back(CShapeTool::Make(shape, host, CShapeTool::EInk::Pen, true));
    auto laser = std::make_unique<CLaserTool>(host);
    m_laser = laser.get();
    m_tools.push_back(std::move(laser));
}

CToolRegistry::~CToolRegistry() = default;

ITool& CToolRegistry::At(int number) {
    // A negative number or one past the laser falls back to the pen, so no number can index
    // outside the vector.
    if (number < 0 || number >= Count())
        number = kPen;
    return *m_tools[static_cast<size_t>(number)];
}

void CToolRegistry::Resize(const QSize& logicalSize, qreal devicePixelRatio) {
    // Only the marker and the laser are told of the new size here.
    m_marker->Resize(logicalSize, devicePixelRatio);
    m_laser->Resize();
}
