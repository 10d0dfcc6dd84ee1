// Filling, changing, stamping and saving the two faces. Each front/back pair
// runs one routine on its own side's view, stamp flag, scanner and files.
#include "scan_capture/ScanAndPrint.h"

#include "platform/views/ImageView.h"
#include "scan_capture/FaceTools.h"

namespace tess {

using effects::peContrast;
using effects::peCrop;
using effects::peRotate;

void TfrmScanAndPrint::btnScanFrontSideClick()
{
    // The result is ignored: a scan that brings nothing leaves this face, its stamp and
    // IsStampedFront as they were, so nothing is left to undo.
    scancapture::scanFace(this, *ieFront, m_frontScanner, IsStampedFront);
}

void TfrmScanAndPrint::btnScanBackSideClick()
{
    scancapture::scanFace(this, *ieBack, m_backScanner, IsStampedBack);
}

void TfrmScanAndPrint::btnOpenImageFrontClick()
{
    // IsStampedFront is cleared only once a file is chosen; a cancelled dialog keeps both the face
    // and the flag.
    scancapture::openFace(this, *ieFront, m_frontFiles, IsStampedFront);
}

void TfrmScanAndPrint::btnOpenImageBackClick()
{
    scancapture::openFace(this, *ieBack, m_backFiles, IsStampedBack);
}

void TfrmScanAndPrint::btnSaveImageFrontClick()
{
    // Each side saves through its own files object, so a name without an extension writes the
    // format last used on that face.
    scancapture::saveFace(this, ieFront->image(), m_frontFiles);
}

void TfrmScanAndPrint::btnSaveImageBackClick()
{
    scancapture::saveFace(this, ieBack->image(), m_backFiles);
}

void TfrmScanAndPrint::btnCropFrontClick()
{
    // Crop, Rotate and Light/Dark all go through runFaceEffect, which returns at once on an empty
    // face.
    scancapture::runFaceEffect(this, ieFront->image(), peCrop);
}

void TfrmScanAndPrint::btnCropBackClick()
{
    scancapture::runFaceEffect(this, ieBack->image(), peCrop);
}

void TfrmScanAndPrint::btnRotateFrontClick()
{
    scancapture::runFaceEffect(this, ieFront->image(), peRotate);
}

void TfrmScanAndPrint::btnRotateBackClick()
{
    scancapture::runFaceEffect(this, ieBack->image(), peRotate);
}

void TfrmScanAndPrint::btnAdjustFrontClick()
{
    scancapture::runFaceEffect(this, ieFront->image(), peContrast);
}

void TfrmScanAndPrint::btnAdjustBackClick()
{
    scancapture::runFaceEffect(this, ieBack->image(), peContrast);
}

void TfrmScanAndPrint::btnStampFrontClick()
{
    // The stamp goes on first, then showStamp sets the flag and switches the mouse to dragging;
    // both happen even on an empty face, which stampColorCopy also stamps.
    StampColorCopy(*ieFront);
    scancapture::showStamp(*ieFront, IsStampedFront);
}

void TfrmScanAndPrint::btnStampBackClick()
{
    StampColorCopy(*ieBack);
    scancapture::showStamp(*ieBack, IsStampedBack);
}

void TfrmScanAndPrint::StampColorCopy(views::ImageView &card)
{
    // Only the view's image is stamped; the flag and mouse changes are left to showStamp.
    scancapture::stampColorCopy(card.image());
}

} // namespace tess
