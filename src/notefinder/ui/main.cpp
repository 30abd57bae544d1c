// The note finder program: its one window over the analysis tables, with auditions looped
// through the sound server.
#include "common/ui/looped_wav_player.h"
#include "common/ui/tonvar_application.h"
#include "notefinder/ui/finder_window.h"

int main(int argc, char** argv) {
  // No title of its own: reports carry the program's name.
  tonvar::ui::TonvarApplication app(argc, argv, QStringLiteral("notefinder"));
  tonvar::ui::LoopedWavPlayer player;
  tonvar::notefinder::TForm1 form1(player);
  form1.show();
  return app.exec();
}
