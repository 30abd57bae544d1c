// The tracker program: the main window over the song, looped previews through the sound server.
#include "common/ui/looped_wav_player.h"
#include "common/ui/tonvar_application.h"
#include "tracker/ui/tracker_window.h"

int main(int argc, char** argv) {
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("Tonvar Tracker"));
  tonvar::ui::LoopedWavPlayer player;
  tonvar::tracker::TForm1 form1(player);
  // "tracker song.tnv" opens that module; the bank still comes from the working folder.
  if (const QStringList args = QApplication::arguments(); args.size() > 1)
    form1.OpenModuleAtStart(args.at(1));
  form1.show();
  return app.exec();
}
