// Pictures for the user guide, taken on the offscreen platform and written beside the test
// program in the build folder; the chosen ones are copied into docs/images.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

#include "app/AppTestSupport.h"
#include "ui/print/PrintPreview.h"

namespace scrivello {
namespace {

TEST(GuideScreenshotsTest, PrintPreviewOfAFolder) {
    TScriptedDialogs dialogs;
    TfrmPrintPreview preview({"Patient presents with a persistent dry cough.",
                              "No known drug allergies.", "Blood pressure 120/80 mmHg.",
                              "Follow-up appointment in two weeks.", "Referred to cardiology."},
                             dialogs);
    preview.resize(800, 600);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    preview.cboZoom->setCurrentIndex(preview.cboZoom->findText("Page width"));
    const QImage image = preview.grab().toImage();
    const QString path = QCoreApplication::applicationDirPath() + "/print-preview.png";
    EXPECT_TRUE(image.save(path)) << path.toStdString();
}

}  // namespace
}  // namespace scrivello
