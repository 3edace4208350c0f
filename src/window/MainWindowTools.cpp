// Serial Command Files and the note, observation controls and export, Device Detect and
// Line Test, file association, About, Exit and the window size.
#include "window/MainWindow.h"

namespace vantorel::window {

void MainWindow::Mfile_open_Click() {}
void MainWindow::Mfile_save_Click() {}
int MainWindow::ReadCommandFile(const std::string&) { return 0; }
void MainWindow::LoadCommandLineFile() {}
void MainWindow::Note_Click() {}
void MainWindow::Megjegyzes_DblClick() {}

void MainWindow::Anal_be_Click() {}
void MainWindow::Anal_exp_Click() {}
void MainWindow::Kep1_MouseUp(int, int, float, float) {}
void MainWindow::Rep_Clear_Click() {}
void MainWindow::Rep_export_Click() {}
void MainWindow::Rep_exp_Click() {}
void MainWindow::Fexport_Click() {}
void MainWindow::Mset_Device_Click() {}
void MainWindow::Mset_Test_Click() {}
void MainWindow::Mset_asoc_Click() {}
void MainWindow::Mfile_about_Click() {}
void MainWindow::Mfile_exit_Click() {}
void MainWindow::Form_Resize() {}

}  // namespace vantorel::window
