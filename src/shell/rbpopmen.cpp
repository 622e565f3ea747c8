/*
 * Fills a popup menu with the report layout files found in configured folders and remembers the
 * user's choice in the program's INI file. Each opening runs aoAbrir and then constroi, which
 * drops the items generated before, opens the data source if needed and lists the files of every
 * RBList entry. A click goes to cliqueLayout, which stores the file, saves it and then calls
 * OnRBEventItem. With a tool button attached, carregaBotao restores the saved choice and
 * eventFilter lets the button's first click repeat it. Designed and generated items share the
 * menus, and the "Tag" property tells them apart.
 */
#include "shell/rbpopmen.h"

#include "foundation/ljucaminhos.h"
#include "foundation/ljufnger_ini.h"
#include "platform/answerer.h"
#include "platform/data/query.h"
#include "platform/folders.h"
#include "platform/widgets/imagelist.h"

#include <QAction>
#include <QColor>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QToolButton>
#include <QVariant>
#include <QWidget>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString MsgCriaDiretorio = u"Não foi possível criar o diretório "_s;
// QDir matches these without regard to case unless told otherwise, so "pedido.rtm" is listed too.
const QStringList Mascaras = {u"*.RTM"_s, u"*.R80"_s, u"*.R40"_s};
const char *const PropTag = "Tag";
const char *const PropImagem = "ImageIndex";

// The menu that shows the item.
QMenu *menuQueContem(QAction *item)
{
    // An action can also be attached to widgets such as tool buttons, so the first associated
    // object that is a QMenu is taken.
    for (QObject *o : item->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(o))
            return menu;
    return nullptr;
}

bool gerado(const QAction *a) { return a->property(PropTag).toInt() == TRBPopupMenu::TagGerado; }

// The name and the folder of an "item=folder" entry.
QString nomeDaEntrada(const QString &entrada)
{
    // The split is at the first '=': "Vendas=Rel\A=B" gives the name "Vendas" and the folder
    // "Rel\A=B". An entry without '=' is all name, with an empty folder.
    const qsizetype igual = entrada.indexOf(u'=');
    return igual < 0 ? entrada : entrada.left(igual);
}
QString pastaDaEntrada(const QString &entrada)
{
    const qsizetype igual = entrada.indexOf(u'=');
    return igual < 0 ? QString() : entrada.mid(igual + 1);
}

void ordena(QStringList &lista)
{
    // Compares whole entries, so entries with the same name are ordered by their folder.
    std::stable_sort(lista.begin(), lista.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// A 16-pixel page on an olive background, marked with the layout's kind.
QIcon imagem(const QString &nome)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(128, 128, 0));
    QPainter p(&pixmap);
    p.fillRect(QRect(3, 1, 10, 14), Qt::white);
    p.setPen(Qt::black);
    p.drawRect(QRect(3, 1, 10, 14));
    const QString marca = nome.endsWith(u"80"_s) ? u"80"_s : nome.endsWith(u"40"_s) ? u"40"_s : u"R"_s;
    QFont fonte = p.font();
    fonte.setPixelSize(7);
    p.setFont(fonte);
    p.drawText(QRect(3, 1, 10, 14), Qt::AlignCenter, marca);
    return QIcon(pixmap);
}

} // namespace

TRBMenuItem::TRBMenuItem(QObject *parent) : QAction(parent)
{
    // Without this mark removeGerados would take the item for a designed one and leave it in the
    // menu at each rebuild.
    setProperty(PropTag, TRBPopupMenu::TagGerado);
    setCheckable(true);
}

TRBPopupMenu::TRBPopupMenu(QWidget *parent) : QMenu(parent)
{
    connect(this, &QMenu::aboutToShow, this, &TRBPopupMenu::aoAbrir);
}

TRBPopupMenu::~TRBPopupMenu()
{
    // The choice is read from the menu's actions, so it must be saved here, while they still
    // exist.
    if (toolButton_)
        gravaEscolhaDoBotao();
    // A data source that was already open when the menu needed it belongs to others and stays
    // open. Exceptions are swallowed because one leaving a destructor would end the program.
    if (abriuDataSource_ && dataSource_) {
        try {
            dataSource_->Close();
        } catch (...) {
        }
    }
}

void TRBPopupMenu::SetDataSource(Query *query) { dataSource_ = query; }

QString TRBPopupMenu::RBIniVar() const
{
    // This name is the base of the INI keys, so two menus that both resolve to the same name share
    // one remembered choice.
    return rbIniVar_.trimmed().isEmpty() ? objectName() : rbIniVar_;
}

QString TRBPopupMenu::ArquivoConfiguracao()
{
    return UserDataFolder() + ChangeFileExtension(ProgramFileName(), u".INI"_s);
}

QString TRBPopupMenu::NomeImagem(const QString &extensao)
{
    const QString ext = extensao.toUpper();
    if (ext == u".R80"_s)
        return u"RBFILE80"_s;
    if (ext == u".R40"_s)
        return u"RBFILE40"_s;
    return u"RBFILE"_s;
}

// Turns an entry's folder into a full path on this machine. The base is the value of DataField in
// the open data source, or the program's folder when that value is missing, blank or unreadable.
QString TRBPopupMenu::PastaDaEntrada(const QString &nomeItem)
{
    ordena(RBList);
    if (RBList.isEmpty())
        return QString();
    // A name that matches no entry gets the folder of the first entry in sorted order.
    QString entrada = RBList.first();
    for (const QString &e : std::as_const(RBList))
        if (nomeDaEntrada(e).compare(nomeItem, Qt::CaseInsensitive) == 0) {
            entrada = e;
            break;
        }
    QString pasta = pastaDaEntrada(entrada).trimmed();
    // The trailing separator is added before the leading one is removed, so "\Rel\Ped" becomes
    // "Rel\Ped\", and an empty folder becomes "\" and then "", which means the base folder itself.
    if (!pasta.endsWith(u'\\') && !pasta.endsWith(u'/'))
        pasta += u'\\';
    if (pasta.startsWith(u'\\') || pasta.startsWith(u'/'))
        pasta.remove(0, 1);

    QString base;
    if (dataSource_ && dataSource_->Active() && !DataField.isEmpty()) {
        try {
            base = dataSource_->FieldByName(DataField).AsString().trimmed();
        } catch (...) {
            base.clear();
        }
    }
    if (base.isEmpty())
        return MapStoredPath(ProgramFolder() + pasta);
    if (!base.endsWith(u'\\') && !base.endsWith(u'/'))
        base += u'\\';
    return MapStoredPath(base + pasta);
}

void TRBPopupMenu::aoAbrir()
{
    // The previous choice is forgotten at each opening, though constroi may set ArquivoSelecionado
    // again from the remembered layout. AtualizaMenu rebuilds without clearing.
    arquivoEscolhido_.clear();
    ArquivoSelecionado.clear();
    constroi();
}

void TRBPopupMenu::AtualizaMenu() { constroi(); }

void TRBPopupMenu::removeGerados(QMenu *menu)
{
    // actions() returns a copy of the list, so removing and deleting inside the loop does not
    // disturb it.
    for (QAction *a : menu->actions()) {
        // An action with a sub-menu is kept; only the generated items below it go.
        if (QMenu *sub = a->menu<QMenu *>()) {
            removeGerados(sub);
            continue;
        }
        if (gerado(a)) {
            menu->removeAction(a);
            if (a == lembrado_)
                lembrado_.clear();
            delete a;
        }
    }
}

QAction *TRBPopupMenu::itemProjetado(QMenu *menu, const QString &nome) const
{
    // Depth first: an item is tested before the items of its own sub-menu, and the first match
    // ignoring case wins.
    for (QAction *a : menu->actions()) {
        if (gerado(a))
            continue;
        if (a->objectName().compare(nome, Qt::CaseInsensitive) == 0)
            return a;
        if (QMenu *sub = a->menu<QMenu *>())
            if (QAction *achado = itemProjetado(sub, nome))
                return achado;
    }
    return nullptr;
}

// The sub-menu under a designed item, created when the item has none yet.
QMenu *TRBPopupMenu::menuDoItem(QAction *item)
{
    if (QMenu *sub = item->menu<QMenu *>())
        return sub;
    // The sub-menu is owned by this popup, not by the item; setMenu does not take ownership.
    auto *sub = new QMenu(item->text(), this);
    sub->setObjectName(item->objectName() + u"_itens"_s);
    item->setMenu(sub);
    return sub;
}

bool TRBPopupMenu::criaPasta(const QString &pasta)
{
    // A folder the path table maps to nothing of this machine ("F:/..." read as a relative path)
    // is never made under the program's working folder.
    if (QDir::isRelativePath(pasta))
        return false;
    // Every level after the root, one after another; the first that fails stops the rest.
    const qsizetype raiz = pasta.indexOf(u'/', 2);
    if (raiz < 0)
        return true;
    // Each '/' ends one level. For "/home/ana/rel/" the search from position 2 finds the '/' at 5,
    // and the loop tries "/home", "/home/ana" and "/home/ana/rel". A last level without a closing
    // '/' is not created.
    for (qsizetype i = raiz; i < pasta.size(); ++i) {
        if (pasta.at(i) != u'/')
            continue;
        const QString nivel = pasta.left(i);
        if (nivel.isEmpty() || QFileInfo(nivel).isDir())
            continue;
        if (!QDir().mkdir(nivel)) {
            ShowMessageBox(MsgCriaDiretorio + pasta, u"Aviso"_s, mb::OK | mb::ICONWARNING);
            return false;
        }
    }
    return true;
}

void TRBPopupMenu::constroi()
{
    // Done before the data source is opened, so a failed opening leaves just the designed items
    // and no outdated layouts.
    removeGerados(this);
    if (dataSource_ && !dataSource_->Active()) {
        try {
            dataSource_->Open();
            abriuDataSource_ = true;
        } catch (...) {
            return;
        }
    }
    ordena(RBList);
    // The loop walks a copy because PastaDaEntrada sorts RBList again on each call.
    const QStringList entradas = RBList;
    IniFile ini(ArquivoConfiguracao());
    QString ultimo;
    QString ultimoCaminho;
    try {
        ultimo = ini.ReadString(Secao, RBIniVar(), QString());
        ultimoCaminho = ini.ReadString(Secao, RBIniVar() + u"_MenuItem"_s, QString());
    } catch (...) {
    }

    for (const QString &entrada : entradas) {
        try {
            const QString nome = nomeDaEntrada(entrada);
            const QString pasta = PastaDaEntrada(nome);
            criaPasta(pasta);

            QDir dir(pasta);
            QStringList arquivos =
                dir.entryList(Mascaras, QDir::Files, QDir::Name | QDir::IgnoreCase);
            bool primeiroLembrado = false;
            if (!ultimo.isEmpty()) {
                // Moves the last used file to the front of its folder: A, B, C with C remembered
                // becomes C, A, B. The match is by file name alone, so it can happen in several
                // folders.
                for (qsizetype i = 0; i < arquivos.size(); ++i)
                    if (arquivos.at(i).compare(ultimo, Qt::CaseInsensitive) == 0) {
                        arquivos.move(i, 0);
                        primeiroLembrado = true;
                        break;
                    }
            }
            if (arquivos.isEmpty())
                continue;

            // The root entry, and a name that matches no designed item, list their files directly
            // in this menu.
            QAction *pai = nome == Raiz ? nullptr : itemProjetado(this, nome);
            QMenu *destino = pai ? menuDoItem(pai) : this;
            if (!actions().isEmpty()) {
                auto *separador = new QAction(destino);
                separador->setSeparator(true);
                // The mark lets the next rebuild remove the separator too; otherwise they would
                // pile up.
                separador->setProperty(PropTag, TagGerado);
                separador->setObjectName(u"RBMenuItem"_s + QString::number(++contador_));
                destino->addAction(separador);
            }
            TRBMenuItem *primeiro = nullptr;
            for (const QString &arquivo : std::as_const(arquivos)) {
                const QFileInfo info(arquivo);
                auto *item = new TRBMenuItem(destino);
                item->setObjectName(u"RBMenuItem"_s + QString::number(++contador_));
                // Only the last suffix counts: "Pedido.v2.R80" has the extension ".R80" and the
                // title "PEDIDO.V2".
                item->Extensao = u'.' + info.suffix();
                item->NomeArquivo = arquivo;
                item->Pasta = pasta;
                QString titulo = info.completeBaseName().toUpper();
                item->setText(titulo.replace(u'&', u"&&"_s));   // shown as written
                item->setProperty("ImageName", NomeImagem(item->Extensao));
                item->setIcon(imagem(NomeImagem(item->Extensao)));
                connect(item, &QAction::triggered, this, [this, item] { cliqueLayout(item); });
                destino->addAction(item);
                if (!primeiro)
                    primeiro = item;
            }

            if (toolButton_ && primeiroLembrado && primeiro) {
                // Under a designed item, the remembered layout is checked only if nothing else is
                // checked in its sub-menu or beside its parent item.
                bool livre = true;
                if (pai) {
                    for (QAction *a : destino->actions())
                        livre = livre && !(a != primeiro && a->isChecked());
                    if (QMenu *acima = menuQueContem(pai))
                        for (QAction *a : acima->actions())
                            livre = livre && !(a != pai && a->isChecked());
                }
                const QString caminho = primeiro->Pasta + primeiro->NomeArquivo;
                // The full path decides, since the same file name may exist in the folders of
                // several entries.
                if (livre && caminho.compare(ultimoCaminho, Qt::CaseInsensitive) == 0) {
                    primeiro->setChecked(true);
                    // The parent is checked as well because gravaEscolhaDoBotao starts from the
                    // checked top-level item and looks below it.
                    if (pai) {
                        pai->setCheckable(true);
                        pai->setChecked(true);
                    }
                    lembrado_ = primeiro;
                    ArquivoSelecionado = caminho;
                }
            }
        } catch (...) {
            // a folder that cannot be read lists nothing
        }
    }
}

void TRBPopupMenu::cliqueLayout(TRBMenuItem *item)
{
    arquivoEscolhido_ = item->NomeArquivo;
    ArquivoSelecionado = item->Pasta + arquivoEscolhido_;
    // Keeps one layout checked per menu; designed items and other menus are left alone.
    if (QMenu *menu = menuQueContem(item))
        for (QAction *a : menu->actions())
            if (a != item && qobject_cast<TRBMenuItem *>(a))
                a->setChecked(false);
    // Clicking a checkable item toggles it before triggered is emitted, so choosing the checked
    // layout again would otherwise leave it unchecked.
    item->setChecked(true);
    try {
        IniFile ini(ArquivoConfiguracao());
        ini.WriteString(Secao, RBIniVar(), arquivoEscolhido_);
        if (toolButton_)
            ini.WriteString(Secao, RBIniVar() + u"_MenuItem"_s, ArquivoSelecionado);
    } catch (...) {
    }
    // Called last, so the handler already sees the new ArquivoSelecionado and check marks. A
    // failed write to the INI file does not prevent it.
    if (OnRBEventItem)
        OnRBEventItem(item);
}

void TRBPopupMenu::desmarcaTodos(QMenu *menu)
{
    for (QAction *a : menu->actions()) {
        a->setChecked(false);
        if (QMenu *sub = a->menu<QMenu *>())
            desmarcaTodos(sub);
    }
}

void TRBPopupMenu::SetRBToolButton(QToolButton *button)
{
    if (toolButton_ == button)
        return;
    if (toolButton_) {
        // Must run before the pointer changes, because the icon's key contains the old button's
        // object name.
        gravaEscolhaDoBotao();
        toolButton_->removeEventFilter(this);
    }
    toolButton_ = button;
    repeteNoBotao_ = false;
    if (toolButton_)
        carregaBotao();
}

void TRBPopupMenu::carregaBotao()
{
    QString lembrado;
    QString imagemBotao;
    try {
        IniFile ini(ArquivoConfiguracao());
        lembrado = ini.ReadString(Secao, RBIniVar() + u"_MenuItem"_s, QString());
        imagemBotao = ini.ReadString(Secao, RBIniVar() + u"_IMAGEM_"_s + toolButton_->objectName(), QString());
    } catch (...) {
    }
    if (lembrado.isEmpty())
        return;
    bool ok = false;
    const int indice = imagemBotao.toInt(&ok);
    // An absent or non-numeric index leaves the button's icon as it is.
    if (ok) {
        toolButton_->setProperty(PropImagem, indice);
        toolButton_->setIcon(SharedImages::Picture(indice, 16));
    }
    desmarcaTodos(this);
    // The saved value may be an object name or a layout's full path. A name is resolved here among
    // the designed items; a path is left to constroi, which compares it with the files it lists.
    if (QAction *item = itemProjetado(this, lembrado)) {
        item->setCheckable(true);
        item->setChecked(true);
        if (QMenu *menu = menuQueContem(item); menu && menu != this) {
            menu->menuAction()->setCheckable(true);
            menu->menuAction()->setChecked(true);
        }
        lembrado_ = item;
    }
    constroi();
    if (lembrado_) {
        repeteNoBotao_ = true;
        toolButton_->installEventFilter(this);
    }
}

// The first click on the button after loading repeats the remembered choice (while it is
// still checked) in place of the button's own click.
bool TRBPopupMenu::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == toolButton_ && repeteNoBotao_ && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && toolButton_->rect().contains(mouse->position().toPoint())) {
            // Cleared on the first left release inside the button, whether or not the choice is
            // still checked, so later clicks act normally.
            repeteNoBotao_ = false;
            toolButton_->removeEventFilter(this);
            if (lembrado_ && lembrado_->isChecked()) {
                // The button never receives this release, so it would stay drawn as pressed.
                toolButton_->setDown(false);
                lembrado_->trigger();
                return true;
            }
        }
    }
    return QMenu::eventFilter(watched, event);
}

void TRBPopupMenu::gravaEscolhaDoBotao()
{
    try {
        IniFile ini(ArquivoConfiguracao());
        const QVariant indice = toolButton_->property(PropImagem);
        if (indice.isValid())
            ini.WriteInteger(Secao, RBIniVar() + u"_IMAGEM_"_s + toolButton_->objectName(), indice.toInt());
        const QString chave = RBIniVar() + u"_MenuItem"_s;
        // Deleted first, so that with nothing checked no earlier choice remains in the file.
        ini.DeleteKey(Secao, chave);
        for (QAction *a : actions()) {
            if (a->isSeparator() || !a->isChecked())
                continue;
            QMenu *sub = a->menu<QMenu *>();
            if (!sub) {
                ini.WriteString(Secao, chave, a->objectName());
            } else {
                for (QAction *s : sub->actions()) {
                    if (s->isSeparator() || !s->isChecked())
                        continue;
                    // A layout is stored by its full path, because its object name comes from a
                    // running counter and changes with each rebuild. A designed item keeps its
                    // name.
                    ini.WriteString(Secao, chave, qobject_cast<TRBMenuItem *>(s) ? ArquivoSelecionado
                                                                                 : s->objectName());
                    break;
                }
            }
            // Only the first checked top-level item counts, even when nothing below it is checked.
            break;
        }
    } catch (...) {
    }
}
