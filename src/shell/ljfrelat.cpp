/*
 * Shows a finished report on screen and lets the user page, zoom, print, export, e-mail or edit
 * it. A report form owns reports and designers found by name. The viewer picks one report from it,
 * loads an optional layout and filter, runs the report once and keeps the resulting document.
 * Display, printing, export and e-mail all read that stored document, and only editing runs the
 * report again. Page changes pass through VaiParaPagina and exports through ImprimeArquivo. Filter
 * and layout must be in place before the report runs.
 */
#include "shell/ljfrelat.h"

#include "foundation/ljufnger_config.h"
#include "foundation/ljufnger_geral.h"
#include "foundation/ljufnger_grade.h"
#include "platform/answerer.h"
#include "platform/data/query.h"
#include "platform/exception.h"
#include "platform/report/output.h"
#include "platform/report/template.h"
#include "platform/widgets/typedspinbox.h"
#include "shell/ljfdummy.h"
#include "shell/ljflcdir.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRect>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSize>
#include <QSizeF>
#include <QSpinBox>
#include <QString>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>
#include <QWidget>
#include <memory>

using namespace Qt::StringLiterals;

// The order is part of the contract: a row's index is its menu item, the value kept in
// ultimaExportacao_, and the test for folder exports and for PDF. The loops and range checks
// repeat the count 10. Titles are read as UTF-8 because one has an accent; the other fields are
// read as Latin-1.
const TExtensao Extensoes[10] = {
    {"ItemBMP", "Bitmap (*.bmp)", "*.bmp", "GraphicFile"},
    {"ItemHTML", "HyperText (*.html)", "*.html", "HTMLFile"},
    {"ItemHTM", "HTMLLayerFile (*.htm)", "*.htm", "HTMLLayerFile"},
    {"ItemJPG", "Jpg (*.jpg)", "*.jpg", "GraphicFile"},
    {"ItemRTF", "Rich Text (*.rtf)", "*.rtf", "RTFFile"},
    {"ItemWK1", "Lotus (*.wk1)", "*.wk1", "LotusFile"},
    {"ItemXLS", "Excel (*.xls)", "*.xls", "ExcelFile"},
    {"ItemWQ1", "Quattro (*.wq1)", "*.wq1", "QuattroFile"},
    {"ItemPDF", "Acrobat (*.pdf)", "*.pdf", "PDFFile"},
    {"ItemRAF", "Padrão (*.raf)", "*.raf", "ArchiveFile"},
};

namespace {

// The page field: a number past the last page is accepted while typed and becomes the last
// page when the field is left or Enter is pressed.
class CampoPagina : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString &texto, int &posicao) const override
    {
        // QSpinBox calls a number above the maximum Invalid, which would block the keystroke. With
        // 12 pages, 45 is turned into Intermediate here, so it can stay in the field until fixup
        // makes it 12. Letters, or a number too big for an int, fail toInt and keep the base
        // class's answer.
        const QValidator::State estado = QSpinBox::validate(texto, posicao);
        bool numero = false;
        const int n = texto.trimmed().toInt(&numero);
        if (estado == QValidator::Invalid && numero && n > maximum())
            return QValidator::Intermediate;
        return estado;
    }
    // Qt calls this when editing ends on text that is not acceptable, so it completes what
    // validate let through. Other unfinished text, such as an empty field, is left to QSpinBox.
    void fixup(QString &texto) const override
    {
        bool numero = false;
        const int n = texto.trimmed().toInt(&numero);
        if (numero && n > maximum())
            texto = QString::number(maximum());
        else
            QSpinBox::fixup(texto);
    }
};

constexpr int kItensPasta = 4;   // the first four write "IMGxxxxx" pages into a folder
// Index of the "PDFFile" row in Extensoes; it must follow that row if the table is reordered.
constexpr int kItemPdf = 8;

// Joins a folder and a file name, adding the separator the folder lacks.
QString Junta(const QString &pasta, const QString &arquivo)
{
    if (pasta.endsWith(u'/') || pasta.endsWith(u'\\'))
        return pasta + arquivo;
    return pasta + u'/' + arquivo;
}
} // namespace

// Returns a reference to the stored function, so assigning to the result installs the real e-mail
// dialog. Until then the default shows a warning and answers false. The static is created on the
// first call, so it can be assigned even during program start-up.
AbreRelacaoEmailsFn &AbreRelacaoEmailsHook()
{
    static AbreRelacaoEmailsFn hook = [](const QString &, const QString &, const QString &) {
        ShowMessageBox(u"O envio de relatórios por e-mail ainda não está disponível."_s, u"Aviso"_s,
                       mb::OK + mb::ICONWARNING);
        return false;
    };
    return hook;
}

// ---------------------------------------------------------------- report form

report::Report &TFormRelatorio::AdicionaRelatorio(const QString &nome)
{
    // Each report is a heap object of its own, so the reference returned here and the pointers
    // handed to designers stay valid when more reports are added.
    auto rp = std::make_unique<report::Report>();
    rp->name = nome;
    // Only the address of the form's bindings is stored, so the reports added here share one set.
    rp->bindings = &bindings;
    relatorios_.push_back(std::move(rp));
    return *relatorios_.back();
}

// Compares names without regard to case and returns the first match in order of addition, or null.
// The form keeps ownership, so callers must not delete the result.
report::Report *TFormRelatorio::Relatorio(const QString &nome) const
{
    for (const auto &rp : relatorios_)
        if (rp->name.compare(nome, Qt::CaseInsensitive) == 0)
            return rp.get();
    return nullptr;
}

report::Designer &TFormRelatorio::AdicionaDesigner(const QString &nome, report::Report &relatorio)
{
    auto ds = std::make_unique<report::Designer>();
    // The object name is the key that Designer() searches by later.
    ds->setObjectName(nome);
    ds->SetReport(&relatorio);
    designers_.push_back(std::move(ds));
    return *designers_.back();
}

report::Designer *TFormRelatorio::Designer(const QString &nome) const
{
    for (const auto &ds : designers_)
        if (ds->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return ds.get();
    return nullptr;
}

// ---------------------------------------------------------------- preview

// One page of the document painted at the viewer's scale, on a white sheet.
class TFRMRELATORIOS::Preview : public QWidget {
public:
    explicit Preview(TFRMRELATORIOS *viewer) : QWidget(viewer), viewer_(viewer)
    {
        setObjectName(u"ppPagina"_s);
    }
    // Must run after a change of page, zoom, document or viewport size, since the scroll area
    // takes its range from this widget's size. For example, an A4 page at 96 dpi and 100% has a
    // scale of 3.78 pixels per mm, so 210 x 297 mm becomes 793 x 1122, or 809 x 1138 with the
    // 8-pixel border on each side.
    void Ajusta()
    {
        const report::Document &doc = viewer_->documento_;
        if (doc.pages.empty()) {
            resize(1, 1);
            return;
        }
        const QSizeF mm = doc.pages[size_t(viewer_->pagina_)].size;
        const double escala = viewer_->Escala();
        resize(int(mm.width() * escala) + 2 * kBorda, int(mm.height() * escala) + 2 * kBorda);
        // Moving between pages of equal size leaves the widget's size unchanged, and resize alone
        // would then not repaint it.
        update();
    }
    static constexpr int kBorda = 8;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().dark());
        const report::Document &doc = viewer_->documento_;
        if (doc.pages.empty())
            return;
        // Takes off the border that Ajusta added, which leaves the page's own rectangle. Both use
        // Escala(), so the sheet and its contents match.
        const QRect folha = rect().adjusted(kBorda, kBorda, -kBorda, -kBorda);
        p.fillRect(folha, Qt::white);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        doc.PaintPage(p, viewer_->pagina_, viewer_->Escala(), folha.topLeft());
    }

private:
    TFRMRELATORIOS *viewer_;
};

// ---------------------------------------------------------------- viewer

TFRMRELATORIOS::TFRMRELATORIOS(QWidget *owner, const ClasseFormRelatorio &classe, TFormRelatorio *&form,
                               const QString &nomeRelatorio, const QString &nomeDesigner, const QString &modelo,
                               const QString &filtro, const QString &filcli, const QString &codcli,
                               const QString &arquivoTexto, const QString &pdfPrefixo, const QString &pdfSufixo,
                               bool flag, bool criaForm, const QString &permissaoEdicao)
    : QDialog(owner), formRef_(&form), nomeRelatorio_(nomeRelatorio), filcli_(filcli), codcli_(codcli),
      pdfPrefixo_(pdfPrefixo), pdfSufixo_(pdfSufixo), permissaoEdicao_(permissaoEdicao), flag_(flag)
{
    // form is the caller's own pointer, and formRef_ keeps its address, so that variable must
    // outlive the viewer. A new report form is handed back to the caller through it.
    if (criaForm && classe)
        form = classe();
    form_ = form;
    // The window comes first because the later steps use its widgets, such as the page field and
    // the preview.
    MontaJanela();
    try {
        relatorio_ = form_ ? form_->Relatorio(nomeRelatorio) : nullptr;
        if (!relatorio_)
            throw Exception(u"Relatório %1 não encontrado no formulário de relatórios."_s.arg(nomeRelatorio));
        designer_ = nomeDesigner.isEmpty() ? nullptr : form_->Designer(nomeDesigner);
        // modelo may be a file or a folder. A file is loaded as the layout and remembered for
        // Editar, and the folder is cleared so that PastaModelo falls back to the configured one.
        // Otherwise the value is kept as a folder, which PastaModelo checks when it is needed.
        if (!modelo.isEmpty()) {
            pastaModelo_ = modelo;
            if (QFileInfo(modelo).isFile()) {
                arquivoModelo_ = modelo;
                report::LoadTemplate(*relatorio_, modelo);
                pastaModelo_.clear();
            }
        }
        if (!filtro.trimmed().isEmpty())
            AplicaFiltro(filtro);
        // The layout and the filter query must be ready by now, because the document is built here
        // and not refreshed until Editar runs the report again.
        documento_ = relatorio_->Run();
        if (!arquivoTexto.isEmpty())
            report::PrintToDevice(documento_, u"ReportTextFile"_s, arquivoTexto);
    } catch (...) {
        // a viewer that could not be built frees the report form it created
        if (criaForm) {
            // C++ does not run the destructor of an object whose constructor threw, so the form
            // has to be freed here. The caller's pointer is cleared to keep it from pointing at
            // freed memory. A form passed in with criaForm false stays with the caller on failure.
            delete form_;
            form = nullptr;
        }
        throw;
    }

    edPaginaAtual_->setRange(1, std::max(1, documento_.PageCount()));
    VaiParaPagina(1);
    MontaMenuExportacao();

    // editing needs the report form's designer; without the permission Editar says so
    SpdBtnEditar_->setEnabled(designer_ != nullptr);
    SpdBtnEditar_->setVisible(designer_ != nullptr);
    // the engine's sub-reports have no drill-downs yet: nothing to expand or collapse
    for (QToolButton *b : {SpdBtnExpandir_, SpdBtnEncolher_}) {
        b->setEnabled(false);
        b->setVisible(false);
    }
}

TFRMRELATORIOS::~TFRMRELATORIOS()
{
    // Once built, the viewer owns the report form, even one the caller created. Its reports and
    // designers go with it, so relatorio_ and designer_ are invalid from here on. The caller's
    // pointer is cleared only if it still refers to this form and not to a newer one.
    delete form_;
    if (formRef_ && *formRef_ == form_)
        *formRef_ = nullptr;
}

void TFRMRELATORIOS::MontaJanela()
{
    setObjectName(u"FRMRELATORIOS"_s);
    setWindowTitle(u"Relatórios"_s);
    resize(756, 434);
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    auto botao = [this](QToolButton *&b, const char *nome, const QString &texto, const QString &dica, int figura,
                        bool comTexto) {
        b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoRaise(true);
        b->setToolTip(dica);
        if (comTexto) {
            b->setText(texto);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        } else {
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        CarregaGlyphBotao(b, figura, 16);
        return b;
    };
    auto *topo = new QHBoxLayout;
    lbPagina_ = new QLabel(u"Página:"_s, this);
    edPaginaAtual_ = new CampoPagina(this);
    edPaginaAtual_->setObjectName(u"edPaginaAtual"_s);
    edPaginaAtual_->setProperty(kOwnReadingProperty, true);   // a page past the last is the last
    edPaginaAtual_->setRange(1, 1);
    edPaginaAtual_->setSingleStep(1);
    // Each acceptable number turns the page as it is typed: with 30 pages, typing 25 shows page 2
    // and then page 25.
    edPaginaAtual_->setKeyboardTracking(true);
    lbPagina_->setBuddy(edPaginaAtual_);
    topo->addWidget(lbPagina_);
    topo->addWidget(edPaginaAtual_);
    topo->addSpacing(12);
    botao(SpdBtnPrimeiro_, "SpdBtnPrimeiro", {}, u"Primeiro"_s, 56, false);
    botao(SpdBtnAnterior_, "SpdBtnAnterior", {}, u"Anterior"_s, 6, false);
    botao(SpdBtnProximo_, "SpdBtnProximo", {}, u"Próximo"_s, 60, false);
    botao(SpdBtnUltimo_, "SpdBtnUltimo", {}, u"Último"_s, 79, false);
    botao(SpdBtnLargura_, "SpdBtnLargura", {}, u"Largura Total"_s, 38, false);
    botao(SpdBtnAltura_, "SpdBtnAltura", {}, u"Altura Total"_s, 4, false);
    botao(SpdBtnCemPorCento_, "SpdBtnCemPorCento", {}, u"Amplia 100%"_s, 0, false);
    botao(SpdBtnExpandir_, "SpdBtnExpandir", {}, u"Expandir Tudo"_s, 90, false);
    botao(SpdBtnEncolher_, "SpdBtnEncolher", {}, u"Encolher Tudo"_s, 89, false);
    for (QToolButton *b : {SpdBtnPrimeiro_, SpdBtnAnterior_, SpdBtnProximo_, SpdBtnUltimo_, SpdBtnLargura_,
                           SpdBtnAltura_, SpdBtnCemPorCento_, SpdBtnExpandir_, SpdBtnEncolher_})
        topo->addWidget(b);
    topo->addStretch();
    botao(SpdBtnEditar_, "SpdBtnEditar", u"E&ditar"_s, u"Edita o relatório atual"_s, 19, true);
    botao(SpdBtnFechar_, "SpdBtnFechar", u"&Sair"_s, u"Sai do visualizador de relatórios"_s, 71, true);
    botao(SpdBtnEnviar_, "SpdBtnEnviar", u"&Enviar"_s, u"Envia o relatório por e-mail"_s, 21, true);
    botao(SpdBtnImprimir_, "SpdBtnImprimir", u"&Imprimir"_s, u"Imprimir.  Via teclado use F8"_s, 33, true);
    botao(SpdBtnSalvar_, "SpdBtnSalvar", u"&Gravar"_s, u"Gravar a consulta. Via teclado use F12"_s, 93, true);
    for (QToolButton *b : {SpdBtnEditar_, SpdBtnFechar_, SpdBtnEnviar_, SpdBtnImprimir_, SpdBtnSalvar_})
        topo->addWidget(b);

    PopupMenu1_ = new QMenu(this);
    PopupMenu1_->setObjectName(u"PopupMenu1"_s);
    SpdBtnSalvar_->setPopupMode(QToolButton::MenuButtonPopup);
    SpdBtnSalvar_->setMenu(PopupMenu1_);

    preview_ = new Preview(this);
    ppViewer_ = new QScrollArea(this);
    ppViewer_->setObjectName(u"ppViewer"_s);
    ppViewer_->setWidget(preview_);
    ppViewer_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ppViewer_->setWidgetResizable(false);

    Salvar_ = new QFileDialog(this);
    Salvar_->setObjectName(u"Salvar"_s);
    Salvar_->setAcceptMode(QFileDialog::AcceptSave);
    Salvar_->setFileMode(QFileDialog::AnyFile);
    // ExportaArquivo looks for the dialog's name field by its object name, and only Qt's own
    // dialog has that child widget.
    Salvar_->setOption(QFileDialog::DontUseNativeDialog);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(topo);
    layout->addWidget(ppViewer_, 1);

    connect(SpdBtnPrimeiro_, &QToolButton::clicked, this, [this] { VaiParaPagina(1); });
    connect(SpdBtnAnterior_, &QToolButton::clicked, this, [this] { VaiParaPagina(PaginaAtual() - 1); });
    connect(SpdBtnProximo_, &QToolButton::clicked, this, [this] { VaiParaPagina(PaginaAtual() + 1); });
    connect(SpdBtnUltimo_, &QToolButton::clicked, this, [this] { VaiParaPagina(TotalPaginas()); });
    connect(SpdBtnLargura_, &QToolButton::clicked, this, [this] { AplicaZoom(Zoom::Largura); });
    connect(SpdBtnAltura_, &QToolButton::clicked, this, [this] { AplicaZoom(Zoom::PaginaInteira); });
    // Works as a switch: at 100% it goes to the whole page, and from either other zoom it goes to
    // 100%.
    connect(SpdBtnCemPorCento_, &QToolButton::clicked, this, [this] {
        AplicaZoom(zoom_ == Zoom::CemPorCento ? Zoom::PaginaInteira : Zoom::CemPorCento);
    });
    connect(SpdBtnFechar_, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpdBtnImprimir_, &QToolButton::clicked, this, &TFRMRELATORIOS::Imprimir);
    connect(SpdBtnEnviar_, &QToolButton::clicked, this, &TFRMRELATORIOS::Enviar);
    connect(SpdBtnEditar_, &QToolButton::clicked, this, &TFRMRELATORIOS::Editar);
    connect(SpdBtnSalvar_, &QToolButton::clicked, this, &TFRMRELATORIOS::Gravar);
    // Comes after the widgets are created, because one added later would not be filtered. The
    // search also returns the menu, the file dialog and their children, which is why eventFilter
    // checks that the widget's window is this one.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // An emptied field leaves the current page on show. The comparison with PaginaAtual() avoids a
    // second redraw when the field already agrees with the page.
    connect(edPaginaAtual_, &QSpinBox::valueChanged, this, [this](int valor) {
        if (!edPaginaAtual_->text().trimmed().isEmpty() && valor != PaginaAtual())
            VaiParaPagina(valor);
    });
}

void TFRMRELATORIOS::MontaMenuExportacao()
{
    PopupMenu1_->clear();
    for (int i = 0; i < 10; ++i) {
        QAction *item = PopupMenu1_->addAction(QString::fromUtf8(Extensoes[i].titulo));
        item->setObjectName(QString::fromLatin1(Extensoes[i].nome));
        item->setCheckable(true);
        // The index is captured by value, so each item keeps its own row of Extensoes after the
        // loop ends.
        connect(item, &QAction::triggered, this, [this, i] { Exporta(i); });
        if (i + 1 == kItensPasta)
            PopupMenu1_->addSeparator()->setObjectName(u"Item%1z"_s.arg(kItensPasta));
    }
}

void TFRMRELATORIOS::AplicaFiltro(const QString &filtro)
{
    // Without the shared data module the filter text is skipped and the report still runs.
    if (!DUMMY)
        return;
    QString texto = filtro;
    // The pair must be replaced before the single line feed: "a\r\nb\nc" becomes "a\rb\rc". In the
    // opposite order the pair would give two breaks.
    texto.replace(u"\r\n"_s, u"\r"_s).replace(u'\n', u'\r');
    // the text is a value of the statement, never part of it: quotes print as typed
    Query &q = DUMMY->qrFiltros();
    q.Close();
    q.SQL().SetText(u"SELECT CAST(:FILTROS AS VARCHAR(4000)) AS FILTROS FROM DUAL"_s);
    q.ParamByName(u"FILTROS"_s).SetAsString(texto);
    q.Open();
}

// Returns pixels per millimetre for the current page and zoom. With no pages it answers 1, which
// avoids reading a page that does not exist.
double TFRMRELATORIOS::Escala() const
{
    if (documento_.pages.empty())
        return 1;
    const QSizeF mm = documento_.pages[size_t(pagina_)].size;
    const double cem = logicalDpiX() / 25.4;
    // maximumViewportSize is the area without scroll bars, so a fitted scale does not change when
    // a bar appears or goes, which could make the layout flicker between two sizes.
    const QSize area = ppViewer_->maximumViewportSize() - QSize(2 * Preview::kBorda, 2 * Preview::kBorda);
    // Room for the vertical bar is kept, as a page fitted to the width is often taller than the
    // window. With a usable width of 732 and a 16-pixel bar, A4 gets 716 / 210 = 3.41. The floor
    // of 0.1 keeps the scale positive in a tiny window.
    const double largura = std::max(0.1, (area.width() - ppViewer_->verticalScrollBar()->sizeHint().width()) / mm.width());
    switch (zoom_) {
    case Zoom::CemPorCento:
        return cem;
    case Zoom::Largura:
        return largura;
    case Zoom::PaginaInteira:
        break;
    }
    // The smaller ratio lets both sides fit: 732 x 400 pixels for A4 gives 3.49 and 1.35, so 1.35
    // is used.
    return std::max(0.1, std::min(area.width() / mm.width(), area.height() / mm.height()));
}

void TFRMRELATORIOS::Atualiza()
{
    preview_->Ajusta();
}

// Takes a page counted from 1, while pagina_ counts from 0. Clamping lets callers pass one less or
// one more than the current page without a check: 0 becomes 1, and a number past the end becomes
// the last page. An empty document gives pagina_ 0, so code that indexes pages must test for empty
// first. Call this after replacing documento_.
void TFRMRELATORIOS::VaiParaPagina(int pagina)
{
    pagina = std::clamp(pagina, 1, std::max(1, TotalPaginas()));
    pagina_ = pagina - 1;
    if (edPaginaAtual_->value() != pagina) {
        // The field is only following the viewer here, so its change signal is held back from
        // asking for the page again.
        const QSignalBlocker bloqueio(edPaginaAtual_);
        edPaginaAtual_->setValue(pagina);
    }
    Atualiza();
}

void TFRMRELATORIOS::AplicaZoom(Zoom zoom)
{
    zoom_ = zoom;
    // The hint names what the next click will do, not the zoom in use.
    SpdBtnCemPorCento_->setToolTip(zoom == Zoom::CemPorCento ? u"Diminui"_s : u"Amplia 100%"_s);
    Atualiza();
}

void TFRMRELATORIOS::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The two fitted zooms depend on the viewport, so the page must be measured again.
    Atualiza();
}

// Answers true for a paging key even when the page cannot move, such as PgDn on the last one, so
// that the key does not go on to scroll something else.
bool TFRMRELATORIOS::Pagina(int tecla)
{
    switch (tecla) {
    case Qt::Key_PageUp:
        VaiParaPagina(PaginaAtual() - 1);
        return true;
    case Qt::Key_PageDown:
        VaiParaPagina(PaginaAtual() + 1);
        return true;
    case Qt::Key_Home:
        VaiParaPagina(1);
        return true;
    case Qt::Key_End:
        VaiParaPagina(TotalPaginas());
        return true;
    default:
        return false;
    }
}

bool TFRMRELATORIOS::eventFilter(QObject *watched, QEvent *event)
{
    // PgUp, PgDn, Home and End page the report wherever the focus is (the page field and the
    // preview's scroll area would take them for themselves), except Home and End in the page
    // field, which move its cursor.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this) {
        const auto *tecla = static_cast<QKeyEvent *>(event);
        auto *w = static_cast<QWidget *>(watched);
        // The focus may sit on the line edit inside the spin box, so the field's descendants count
        // as the field too.
        const bool noCampo = w == edPaginaAtual_ || edPaginaAtual_->isAncestorOf(w);
        const bool cursor = tecla->key() == Qt::Key_Home || tecla->key() == Qt::Key_End;
        // A key with a modifier, such as Shift+Home, passes on to the focused widget.
        if (tecla->modifiers() == Qt::NoModifier && !(noCampo && cursor) && Pagina(tecla->key()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFRMRELATORIOS::keyPressEvent(QKeyEvent *event)
{
    if (event->modifiers() == Qt::NoModifier && Pagina(event->key()))
        return;
    switch (event->key()) {
    case Qt::Key_F8:
        SpdBtnImprimir_->click();
        return;
    case Qt::Key_F12:
        // Gravar is called directly, so the button's state has to be tested. F8 needs no test,
        // because click() does nothing on a disabled button.
        if (SpdBtnSalvar_->isEnabled())
            Gravar();
        return;
    default:
        QDialog::keyPressEvent(event);   // Esc closes
    }
}

QString TFRMRELATORIOS::PastaModelo() const
{
    // The folder is checked on each call, so one that has since disappeared gives way to the
    // configured report folder.
    if (!pastaModelo_.trimmed().isEmpty() && QFileInfo(pastaModelo_).isDir())
        return pastaModelo_;
    return DiretorioRelatorios();
}

void TFRMRELATORIOS::Imprimir()
{
    report::Print(documento_, true);
}

void TFRMRELATORIOS::Exporta(int item)
{
    if (item < 0 || item >= 10)
        return;
    // A click toggles a checkable item, so choosing the ticked one again would untick it. Setting
    // the whole list leaves just the chosen format ticked.
    const auto acoes = PopupMenu1_->actions();
    for (QAction *a : acoes)
        if (a->isCheckable())
            a->setChecked(a->objectName() == QString::fromLatin1(Extensoes[item].nome));
    // Must be set before either export method is called, since both find their row through it. It
    // and acaoGravar_ stay set if the user then cancels, so the next Gravar offers the same
    // format.
    ultimaExportacao_ = item;
    if (item < kItensPasta) {
        acaoGravar_ = AcaoGravar::Pasta;
        ExportaPasta();
    } else {
        const TExtensao &e = Extensoes[item];
        Salvar_->setDirectory(PastaModelo());
        Salvar_->setNameFilter(QString::fromUtf8(e.titulo));
        // Drops the "*." of the mask: "*.xls" gives the suffix "xls".
        Salvar_->setDefaultSuffix(QString::fromLatin1(e.mascara).mid(2));
        acaoGravar_ = AcaoGravar::Arquivo;
        ExportaArquivo();
    }
}

// While acaoGravar_ is Menu, the button opens the list of formats. After Exporta has chosen one,
// the same button or F12 goes straight to that kind of export.
void TFRMRELATORIOS::Gravar()
{
    switch (acaoGravar_) {
    case AcaoGravar::Menu:
        PopupMenu1_->popup(QCursor::pos());
        break;
    case AcaoGravar::Pasta:
        ExportaPasta();
        break;
    case AcaoGravar::Arquivo:
        ExportaArquivo();
        break;
    }
}

void TFRMRELATORIOS::ExportaPasta()
{
    const TExtensao &e = Extensoes[ultimaExportacao_];
    QString pasta = PastaModelo();
    if (!SelecionaDiretorio(pasta))
        return;
    // Only the asterisk is dropped here, so "*.bmp" gives "IMGxxxxx.bmp".
    ImprimeArquivo(QString::fromLatin1(e.dispositivo),
                   Junta(pasta, u"IMGxxxxx"_s + QString::fromLatin1(e.mascara).mid(1)));
}

void TFRMRELATORIOS::ExportaArquivo()
{
    const TExtensao &e = Extensoes[ultimaExportacao_];
    if (ultimaExportacao_ == kItemPdf) {
        // A name is suggested only when both parts exist: "PED" and "123" give "PED123.pdf".
        // Otherwise the dialog's name is left alone.
        if (!pdfPrefixo_.isEmpty() && !pdfSufixo_.isEmpty())
            Salvar_->selectFile(pdfPrefixo_ + pdfSufixo_ + u".pdf"_s);
    } else {
        // the name of the last export does not carry over to another format
        Salvar_->selectFile(QString());
        if (auto *nome = Salvar_->findChild<QLineEdit *>(u"fileNameEdit"_s))
            nome->clear();
    }
    if (ExecModal(*Salvar_) != QDialog::Accepted)
        return;
    // value(0) gives an empty string for an empty list, and the test below then leaves without
    // writing.
    const QString arquivo = Salvar_->selectedFiles().value(0);
    if (arquivo.isEmpty() || QFileInfo(arquivo).isDir())
        return;
    ImprimeArquivo(QString::fromLatin1(e.dispositivo), arquivo);
}

void TFRMRELATORIOS::ImprimeArquivo(const QString &dispositivo, const QString &arquivo)
{
    ppViewer_->hide();
    // The destructor shows the viewer again on the way out, even when PrintToDevice throws; a
    // plain show() after the call would be skipped.
    struct Mostra {
        QWidget *w;
        ~Mostra() { w->show(); }
    } mostra{ppViewer_};
    report::PrintToDevice(documento_, dispositivo, arquivo);
}

void TFRMRELATORIOS::Enviar()
{
    // The name is joined with no separator, so the temporary folder's path must end in one. It
    // must also stay equal to kArquivoRelatorioEmail, the name the e-mail dialog works with.
    const QString arquivo = PastaTemporaria() + u"Relatorio.pdf"_s;
    // The PDF must exist before the dialog opens. If writing throws, the dialog is not reached.
    ImprimeArquivo(u"PDFFile"_s, arquivo);
    AbreRelacaoEmailsHook()(filcli_, codcli_, form_ ? form_->objectName() : QString());
}

void TFRMRELATORIOS::Editar()
{
    // The sense is inverted: a filled permissaoEdicao_ names the permission the user lacks, and a
    // blank one allows editing.
    if (!permissaoEdicao_.trimmed().isEmpty()) {
        ShowMessageBox(u"Usuário sem permissão para editar relatório."_s + u'\n' + u"Permissão: "_s + permissaoEdicao_
                           + u"."_s,
                       u"Aviso"_s, mb::OK + mb::ICONWARNING);
        return;
    }
    if (!designer_ || !relatorio_)
        return;
    const QString pasta = PastaModelo();
    // a layout kept in a file of its own needs no template folder
    const bool arquivoProprio = !arquivoModelo_.isEmpty() && QFileInfo(arquivoModelo_).isAbsolute();
    if (!arquivoProprio && !QFileInfo(pasta).isDir()) {
        ShowMessageBox(u"Diretório configurado para o Report Builder ("_s + pasta + u") não existe."_s, u"Erro"_s,
                       mb::OK + mb::ICONERROR);
        return;
    }
    // the template's file in the template folder; a layout loaded from a file stays in that file
    QString arquivo;
    // With a template folder "/rel", no layout name gives "/rel/Relatorio.rtm", the relative name
    // "a/b.rtm" gives "/rel/a/b.rtm", and an absolute path is used as it is.
    if (arquivoModelo_.isEmpty())
        arquivo = Junta(pasta, u"Relatorio.rtm"_s);
    else if (QFileInfo(arquivoModelo_).isAbsolute())
        arquivo = arquivoModelo_;
    else
        arquivo = Junta(pasta, arquivoModelo_);
    // A relative layout name may include subfolders, which must exist before the designer can save
    // there.
    QDir().mkpath(QFileInfo(arquivo).absolutePath());
    designer_->SetReport(relatorio_);
    designer_->SetTemplateFile(arquivo);
    ExecModal(*designer_);
    // the designer asked about unsaved changes when it closed: the report holds the layout
    // saved to the file, or the one it had before
    if (designer_->SavedOnce())
        arquivoModelo_ = designer_->TemplateFile();
    // If the run throws, the assignment does not happen and the previous document stays on show
    // after the message.
    try {
        documento_ = relatorio_->Run();
    } catch (const Exception &e) {
        ShowMessageBox(e.Message(), u"Erro"_s, mb::OK + mb::ICONERROR);
    }
    // The edited layout may have fewer pages. Going from page 9 to a document of 6, the field
    // drops to 6 and its signal moves the viewer there.
    edPaginaAtual_->setRange(1, std::max(1, documento_.PageCount()));
    // Needed even when the page number stays the same, because the field then sends no signal and
    // the new document would not be drawn.
    VaiParaPagina(PaginaAtual());
}
