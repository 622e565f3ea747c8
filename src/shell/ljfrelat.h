// The report viewer "Relatórios": the one preview window of every printed document and
// listing. A printing screen hands it its report form (created here when asked), the name of
// the report on it and the screen's filter text; the viewer shows the pages with navigation
// and zoom, prints (F8), exports to the ten formats of TExtensao, repeats the last export
// from Gravar (F12), sends the report as "Relatorio.pdf" to the e-mail queue and, when the
// report form has a designer and the user may edit, opens the layout in the designer (Editar).
#pragma once
#include "platform/report/designer.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QObject>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSpinBox>
#include <QString>
#include <QToolButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QFileDialog;
class QLabel;
class QMenu;
class QScrollArea;
class QSpinBox;
class QToolButton;

// A report form: the reports of one printing screen, with the pipelines and the events they
// use (Bindings), and the designers that edit their layouts. The viewer that shows one of its
// reports frees it.
class TFormRelatorio : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    report::Bindings bindings;
    // A new report kept by the form, bound to its pipelines and events.
    report::Report &AdicionaRelatorio(const QString &nome);
    // The report of that name (case-insensitive), or null.
    report::Report *Relatorio(const QString &nome) const;
    // A designer kept by the form under a name, editing one of its reports.
    report::Designer &AdicionaDesigner(const QString &nome, report::Report &relatorio);
    // The designer of that name (case-insensitive), or null.
    report::Designer *Designer(const QString &nome) const;

private:
    std::vector<std::unique_ptr<report::Report>> relatorios_;
    std::vector<std::unique_ptr<report::Designer>> designers_;   // freed before the reports
};

// Creates a report form of one kind (the printing screen's report form class).
using ClasseFormRelatorio = std::function<TFormRelatorio *()>;

// One export format of the viewer's menu.
struct TExtensao {
    const char *nome;         // menu item name
    const char *titulo;       // caption, also the save dialog's filter
    const char *mascara;      // "*.pdf"
    const char *dispositivo;  // the engine's device
};
extern const TExtensao Extensoes[10];

// Opens the e-mail queue dialog for the partner and the report form; true when it was
// confirmed. The viewer sends through this hook; until the e-mail queue installs itself the
// default tells the user that sending is not available and returns false.
using AbreRelacaoEmailsFn = std::function<bool(const QString &filcli, const QString &codcli, const QString &nomeForm)>;
AbreRelacaoEmailsFn &AbreRelacaoEmailsHook();

class TFRMRELATORIOS : public QDialog {
    Q_OBJECT
public:
    // owner; the report form's class and the variable holding it; the report's and the
    // designer's names; a template file or the report family's template folder; the filter
    // text for the heading; the partner (FILCLI, CODCLI) whose addresses are offered when
    // sending; a text file to print to at once; the PDF name's prefix and suffix; a kept flag;
    // whether to create the report form first; the permission the user lacks to edit (empty:
    // may edit). Raises Exception when the report form holds no report of that name.
    TFRMRELATORIOS(QWidget *owner, const ClasseFormRelatorio &classe, TFormRelatorio *&form,
                   const QString &nomeRelatorio, const QString &nomeDesigner, const QString &modelo,
                   const QString &filtro, const QString &filcli, const QString &codcli,
                   const QString &arquivoTexto, const QString &pdfPrefixo, const QString &pdfSufixo,
                   bool flag, bool criaForm, const QString &permissaoEdicao);
    // Frees the report form (and its reports) and clears the caller's variable.
    ~TFRMRELATORIOS() override;

    enum class Zoom { PaginaInteira, Largura, CemPorCento };

    report::Report *Relatorio() const { return relatorio_; }
    const report::Document &Documento() const { return documento_; }
    int PaginaAtual() const { return pagina_ + 1; }   // 1-based
    int TotalPaginas() const { return documento_.PageCount(); }
    Zoom ZoomAtual() const { return zoom_; }
    double Escala() const;                            // dots per millimetre of the preview
    // The template folder the exports use: the kept one when it exists, else DiretorioRelatorios.
    QString PastaModelo() const;
    const QString &ArquivoModelo() const { return arquivoModelo_; }
    // The layout file Editar saves to, also when it does not exist yet (the caller's family
    // keeps its layout there); its folder is created when the layout is saved.
    void DefineArquivoModelo(const QString &arquivo) { arquivoModelo_ = arquivo; }
    // The export Gravar repeats (-1: none chosen yet, Gravar opens the menu).
    int UltimaExportacao() const { return ultimaExportacao_; }

    QSpinBox *edPaginaAtual() const { return edPaginaAtual_; }
    QToolButton *SpdBtnPrimeiro() const { return SpdBtnPrimeiro_; }
    QToolButton *SpdBtnAnterior() const { return SpdBtnAnterior_; }
    QToolButton *SpdBtnProximo() const { return SpdBtnProximo_; }
    QToolButton *SpdBtnUltimo() const { return SpdBtnUltimo_; }
    QToolButton *SpdBtnLargura() const { return SpdBtnLargura_; }
    QToolButton *SpdBtnAltura() const { return SpdBtnAltura_; }
    QToolButton *SpdBtnCemPorCento() const { return SpdBtnCemPorCento_; }
    QToolButton *SpdBtnExpandir() const { return SpdBtnExpandir_; }
    QToolButton *SpdBtnEncolher() const { return SpdBtnEncolher_; }
    QToolButton *SpdBtnEditar() const { return SpdBtnEditar_; }
    QToolButton *SpdBtnFechar() const { return SpdBtnFechar_; }
    QToolButton *SpdBtnEnviar() const { return SpdBtnEnviar_; }
    QToolButton *SpdBtnImprimir() const { return SpdBtnImprimir_; }
    QToolButton *SpdBtnSalvar() const { return SpdBtnSalvar_; }
    QMenu *PopupMenu1() const { return PopupMenu1_; }
    QFileDialog *Salvar() const { return Salvar_; }
    QScrollArea *ppViewer() const { return ppViewer_; }

    // Goes to a page (1-based), clamped to the report's pages. PgUp, PgDn, Home and End go to
    // the previous, next, first and last page; a page typed past the last goes to the last.
    void VaiParaPagina(int pagina);
    void AplicaZoom(Zoom zoom);
    // Runs the export of item N (0-based) of the export menu.
    void Exporta(int item);
    // Gravar: the menu until an export was chosen, then that export again.
    void Gravar();
    void Imprimir();
    void Enviar();
    // Editar: the designer on the report's layout and its template file, then the edited pages.
    void Editar();
    // The report form's designer Editar opens (null: none of the given name).
    report::Designer *DesignerRelatorio() const { return designer_; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Preview;
    void MontaJanela();
    void MontaMenuExportacao();
    void AplicaFiltro(const QString &filtro);
    void ExportaPasta();
    void ExportaArquivo();
    void ImprimeArquivo(const QString &dispositivo, const QString &arquivo);
    void Atualiza();
    bool Pagina(int tecla);   // a paging key: true when it paged

    TFormRelatorio **formRef_ = nullptr;
    TFormRelatorio *form_ = nullptr;
    report::Report *relatorio_ = nullptr;
    report::Document documento_;
    QString nomeRelatorio_, filcli_, codcli_, pdfPrefixo_, pdfSufixo_, permissaoEdicao_;
    QString pastaModelo_, arquivoModelo_;
    bool flag_ = false;
    report::Designer *designer_ = nullptr;   // the report form's designer of the given name
    int pagina_ = 0;
    Zoom zoom_ = Zoom::PaginaInteira;
    int ultimaExportacao_ = -1;
    enum class AcaoGravar { Menu, Pasta, Arquivo } acaoGravar_ = AcaoGravar::Menu;

    QLabel *lbPagina_ = nullptr;
    QSpinBox *edPaginaAtual_ = nullptr;
    QToolButton *SpdBtnPrimeiro_ = nullptr, *SpdBtnAnterior_ = nullptr, *SpdBtnProximo_ = nullptr,
                *SpdBtnUltimo_ = nullptr, *SpdBtnLargura_ = nullptr, *SpdBtnAltura_ = nullptr,
                *SpdBtnCemPorCento_ = nullptr, *SpdBtnExpandir_ = nullptr, *SpdBtnEncolher_ = nullptr,
                *SpdBtnEditar_ = nullptr, *SpdBtnFechar_ = nullptr, *SpdBtnEnviar_ = nullptr,
                *SpdBtnImprimir_ = nullptr, *SpdBtnSalvar_ = nullptr;
    QMenu *PopupMenu1_ = nullptr;
    QFileDialog *Salvar_ = nullptr;
    QScrollArea *ppViewer_ = nullptr;
    Preview *preview_ = nullptr;
};
