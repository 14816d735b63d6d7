import { useCallback, useDeferredValue, useEffect, useRef, useState } from "react";
import { Group, Panel, Separator } from "react-resizable-panels";
import { useStore } from "zustand";
import { loadProjectConfig } from "../api/config";
import { readFile } from "../api/files";
import { onAppEvent } from "../api/events";
import { createProject } from "../api/files";
import { setWindowTitle } from "../api/shell";
import { watchDirectory } from "../api/watcher";
import { createAgentChatStore } from "../features/assistant";
import { Toolbar, WelcomeScreen, type ProjectTemplateId } from "../features/chrome";
import { createCompileStore, type OutputTab } from "../features/compile";
import { createPendingEditReports } from "../features/editor";
import { afterPaintOnceMarkersReady, createBibliographyStore, createLspSessionStore, setCitationList } from "../features/language";
import { loadPackageDocs } from "../features/packages";
import { createFileTreeStore, createOpenFilesStore, FileExplorer, hasUnsavedText, saveUnsavedTexts } from "../features/files";
import { createTexLiveInstallStore, TexLiveInstallDialog } from "../features/texlive";
import { useTheme } from "../features/theme";
import { currentMainFile, nextMainFileChoice, resolveProjectFile, windowTitle, type MainFileChoice } from "../features/workspace";
import { afterNextPaint } from "../lib/afterNextPaint";
import { setBeforeWindowClose } from "../lib/beforeWindowClose";
import { normalizePath } from "../lib/paths";
import { markScreenPainted } from "../lib/startupMark";
import { sendGotoLine, onOpenFile } from "../lib/windowEvents";
import { useAccount } from "./accountContext";
import { ActiveFileEditor } from "./ActiveFileEditor";
import { ActiveFilePdfPreview } from "./ActiveFilePdfPreview";
import { AgentPane } from "./AgentPane";
import { createCaretStore } from "./caretStore";
import { followProjectAutoCompile } from "./followProjectAutoCompile";
import { followWindowTitle } from "./followWindowTitle";
import { OpenFileTabs } from "./OpenFileTabs";
import { tellServerOfShownFile } from "./tellServerOfShownFile";
import { WorkspaceOutputPanel } from "./WorkspaceOutputPanel";
import { WorkspaceStatusBar } from "./WorkspaceStatusBar";
import { useWorkspaceSettings } from "./useWorkspaceSettings";
import { useWorkspaceShortcuts } from "./useWorkspaceShortcuts";

/**
 * The signed-in user's one screen: creates the stores, lays out the panes and
 * passes values and callbacks between the views. It decides nothing about
 * files, editing or compiling itself.
 */
const isBibFile = (path: string) => path.toLowerCase().endsWith(".bib");

export function Workspace() {
  const account = useAccount();
  const { resolvedTheme } = useTheme();
  const settings = useWorkspaceSettings();
  const [logVisible, setLogVisible] = useState(false);
  const [outputTab, setOutputTab] = useState<OutputTab>("compile");
  // The install run reports to the workspace through these; they read the
  // latest settings callbacks when called.
  const installHooks = useRef(settings);
  installHooks.current = settings;
  // The assistant's store outlives every render; its file hooks call the
  // workspace's current handlers.
  const assistantHooks = useRef({
    beforeFileChanged: async (_path: string) => {},
    onFileEdited: async (_path: string) => {},
    onFileDeleted: (_path: string) => {},
  });
  const [showCitationAgent, setShowCitationAgent] = useState(false);
  // The automatic compile saves as the toolbar's compile does, and also the files edited since it
  // was asked for: the tab shown when it comes may be another one, and the compile must still see
  // the edits that asked for it.
  const saveBeforeAutoCompile = useRef(async () => {});
  const editedForAutoCompile = useRef(new Set<string>());
  const [stores] = useState(() => ({
    fileTree: createFileTreeStore(),
    openFiles: createOpenFilesStore(),
    compile: createCompileStore(undefined, { logFlushMs: 50, saveBeforeAutoCompile: () => saveBeforeAutoCompile.current() }),
    lsp: createLspSessionStore(),
    bibliography: createBibliographyStore(),
    texLive: createTexLiveInstallStore({
      onStarted: () => {
        setOutputTab("install");
        setLogVisible(true);
      },
      onInstalled: (path) => {
        if (path !== null) installHooks.current.selectTexLive(path);
      },
      onInstallsDetected: (installs) => installHooks.current.setTexLiveInstalls(installs),
    }),
  }));
  const [assistant] = useState(() =>
    createAgentChatStore({
      beforeFileChanged: (path) => assistantHooks.current.beforeFileChanged(path),
      onFileEdited: (path) => assistantHooks.current.onFileEdited(path),
      onFileDeleted: (path) => assistantHooks.current.onFileDeleted(path),
      acquireBuildFolder: () => stores.compile.getState().acquireBuildFolder(),
      publishIntervalMs: 33,
    }),
  );
  // The editor's changes reach the stores, the language server and the compile schedule after the
  // key's frame is painted; they call the current handler when they are due.
  const editHandler = useRef((_path: string, _text: string) => {});
  const [editReports] = useState(() =>
    createPendingEditReports((path, text) => editHandler.current(path, text), afterNextPaint),
  );
  // What was typed and not saved is written before the stores that hold it go: when the account is
  // signed out or its check fails (the workspace goes), and when the window closes.
  const [writeUnsavedTexts] = useState(() => async () => {
    editReports.flush();
    const failed = await saveUnsavedTexts(stores.openFiles);
    if (failed.length > 0) console.error("Failed to save unsaved edits of:", failed.join(", "));
  });
  useEffect(() => setBeforeWindowClose(writeUnsavedTexts), [writeUnsavedTexts]);
  useEffect(
    () => () => {
      void writeUnsavedTexts();
      stores.compile.getState().dispose();
      stores.texLive.getState().dispose();
      stores.lsp.getState().dispose();
      assistant.getState().dispose();
      // The sign-in screen that replaces the workspace has no project or file to name.
      void setWindowTitle(windowTitle(null, null)).catch(() => {});
    },
    [stores, assistant, writeUnsavedTexts],
  );

  const { projectRoot, projectName, tree, treeRoot, error, openFolder, openPath, refreshTree } = useStore(stores.fileTree);
  // The explorer draws a new tree in slices between other work: a large
  // project's rows would otherwise hold the page while it opens, and with it
  // the answers of the reads made at the same time.
  const explorerTree = useDeferredValue(tree);
  // Each value is taken on its own: the texts, the caret and the logs change
  // all the time and are followed only by the views that show them. So are
  // the tabs and the active tab: opening a file redraws the tab strip, the
  // editor and the preview's binding, not the workspace.
  const isCompiling = useStore(stores.compile, (state) => state.isCompiling);
  const engine = useStore(stores.compile, (state) => state.engine);
  const pdfPath = useStore(stores.compile, (state) => state.pdfPath);
  const installingPackage = useStore(stores.compile, (state) => state.installingPackage);
  const updater = useStore(account.updater);
  const dialogOpen = useStore(stores.texLive, (state) => state.dialogOpen);
  const isInstalling = useStore(stores.texLive, (state) => state.isInstalling);
  const installPhase = useStore(stores.texLive, (state) => state.installPhase);
  const [caretStore] = useState(createCaretStore);
  // The caret belongs to the shown file: once the last tab is closed the status bar must not go
  // on showing where it stood.
  useEffect(
    () =>
      stores.openFiles.subscribe((state, previous) => {
        if (state.activeTab === null && previous.activeTab !== null) caretStore.setState({ caret: null });
      }),
    [stores, caretStore],
  );
  const lspDownloadStatus = useStore(stores.lsp, (state) => state.downloadStatus);
  const citations = useStore(stores.bibliography, (state) => state.citations);
  const bibFiles = useStore(stores.bibliography, (state) => state.bibFiles);
  // Kept with the folder it was chosen for: a compile asked for while another folder's tree is
  // being read must not take the previous folder's main file.
  const [mainFileChoice, setMainFileChoice] = useState<MainFileChoice | null>(null);
  const mainFile = currentMainFile(mainFileChoice, projectRoot);

  // No installation found at start: offer one, whatever the settings name.
  useEffect(() => {
    if (settings.noTexLiveFound) stores.texLive.getState().openDialog();
  }, [settings.noTexLiveFound, stores]);

  // The main file: chosen from the top level of each opened folder's own tree.
  useEffect(() => {
    const next = nextMainFileChoice(mainFileChoice, projectRoot, treeRoot, tree);
    if (next !== null) setMainFileChoice(next);
  }, [tree, treeRoot, projectRoot, mainFileChoice]);

  // The language server and the bibliography follow the open folder. The TeX
  // Live folder is read when the server starts: choosing another one later
  // does not restart it.
  const texlivePathNow = useRef(settings.texlivePath);
  texlivePathNow.current = settings.texlivePath;
  useEffect(() => {
    stores.lsp.getState().setProjectRoot(projectRoot, texlivePathNow.current);
    if (projectRoot !== null) void stores.bibliography.getState().setProjectRoot(projectRoot);
  }, [projectRoot, stores]);

  useEffect(() => setCitationList(citations), [citations]);

  useEffect(() => {
    assistant.getState().setInputs({
      projectRoot,
      bibFiles,
      mainFile,
      engine,
      texlivePath: settings.texlivePath,
      model: settings.model,
    });
  }, [assistant, projectRoot, bibFiles, mainFile, engine, settings.texlivePath, settings.model]);

  // The findings the server sends as a document opens must find the editor ready for them.
  useEffect(() => tellServerOfShownFile(stores.openFiles, stores.lsp, afterPaintOnceMarkersReady), [stores]);

  // The project's own setting turns automatic compiling on or off.
  useEffect(() => {
    if (projectRoot === null) return;
    return followProjectAutoCompile(projectRoot, loadProjectConfig, stores.compile.getState().setAutoCompile);
  }, [projectRoot, stores]);

  useEffect(() => {
    if (projectRoot === null) return;
    watchDirectory({ path: projectRoot }).catch((reason: unknown) => console.error("Failed to watch directory:", reason));
  }, [projectRoot]);

  useEffect(
    () => followWindowTitle(stores.openFiles, projectName, (title) => setWindowTitle(title).catch(() => {})),
    [stores, projectName],
  );

  useEffect(() => {
    markScreenPainted("workspace");
    void stores.compile.getState().detectTexLive();
    // The documentation hover's indexes, built once while the user looks around.
    loadPackageDocs().catch((reason: unknown) => console.error("Failed to load the package data:", reason));
    const stopOpenFile = onOpenFile(({ path }) => {
      if (path) void stores.openFiles.getState().openFile(path).catch(() => {});
    });
    const stopFileChanged = onAppEvent("file-changed", ({ paths }) => {
      void stores.fileTree.getState().refreshTree();
      void stores.openFiles.getState().handleFilesChanged(paths);
      // A .bib saved from its tab or written by a reference manager brings new keys to cite.
      if (paths.some(isBibFile)) void stores.bibliography.getState().rescan();
    });
    return () => {
      stopOpenFile();
      void stopFileChanged.then((unlisten) => unlisten()).catch(() => {});
    };
    // Once per workspace: the stores live as long as it does.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [stores]);

  const opened = useCallback(
    (path: string) => {
      setMainFileChoice(null);
      settings.addRecentProject(path);
    },
    [settings],
  );

  const onOpenFolder = useCallback(async () => {
    const path = await openFolder();
    if (path !== null) opened(path);
  }, [openFolder, opened]);

  const onOpenRecent = useCallback(
    (path: string) => {
      void openPath(path);
      opened(path);
    },
    [openPath, opened],
  );

  const onCreateProject = useCallback(
    async (name: string, template: ProjectTemplateId) => {
      const folder = await createProject({ name, template });
      void openPath(folder);
      opened(folder);
    },
    [openPath, opened],
  );

  const save = useCallback(async () => {
    editReports.flush();
    await stores.openFiles.getState().saveActiveFile();
    const { activeTab: saved } = stores.openFiles.getState();
    if (saved !== null) stores.lsp.getState().notifySave(saved);
  }, [stores, editReports]);
  saveBeforeAutoCompile.current = async () => {
    await save();
    const { tabs, activeTab, saveFile } = stores.openFiles.getState();
    for (const path of [...editedForAutoCompile.current]) {
      // Asked for once: a save that fails (its folder renamed away) stops this compile, not every
      // compile after it while the tab stays open.
      editedForAutoCompile.current.delete(path);
      // The shown file is saved above; a tab closed since keeps its text for a later opening, not
      // for a write.
      if (path !== activeTab && tabs.some((tab) => tab.path === path)) {
        await saveFile(path);
        stores.lsp.getState().notifySave(path);
      }
    }
  };

  const onCompile = useCallback(async () => {
    if (projectRoot === null || mainFile === null) return;
    try {
      await save();
    } catch {
      return; // The tab keeps its unsaved mark; nothing is compiled.
    }
    setOutputTab("compile");
    await stores.compile.getState().compile(projectRoot, mainFile, settings.texlivePath);
  }, [projectRoot, mainFile, save, stores, settings.texlivePath]);

  const closeTab = useCallback(
    (path: string) => {
      stores.lsp.getState().notifyClose(path);
      stores.openFiles.getState().closeTab(path);
    },
    [stores],
  );
  // A deleted file's tab closes, and its kept text goes with the file.
  const fileDeleted = useCallback(
    (path: string) => {
      stores.lsp.getState().notifyClose(path);
      stores.openFiles.getState().forgetFile(path);
    },
    [stores],
  );

  // Stable, so the explorer (a row per entry, hundreds in a large project) is
  // not drawn again whenever something else in the workspace changes.
  const openFileFromTree = useCallback((path: string) => stores.openFiles.getState().openFile(path), [stores]);
  // The server holds an open document's text in place of the file's: under its old name it would
  // live on beside the renamed file. The tab is told again under its new name once it is shown.
  const renameTab = useCallback(
    (from: string, to: string) => {
      stores.lsp.getState().notifyClose(from);
      stores.openFiles.getState().renameTab(from, to);
    },
    [stores],
  );

  assistantHooks.current = {
    async beforeFileChanged(path) {
      editReports.flush();
      const state = stores.openFiles.getState();
      const target = normalizePath(path);
      // A closed tab's kept edits count too: they come back when the file is opened again, and
      // their next save would write the change away.
      if (!hasUnsavedText(state, target)) return;
      await state.saveFile(target);
      if (state.tabs.some((tab) => tab.path === target)) stores.lsp.getState().notifySave(target);
    },
    async onFileEdited(path) {
      // The open tab takes the change now rather than when the watcher reports it: a key typed in
      // the meantime would leave the tab holding its text without the change, and its next save
      // would write the approved change away.
      void stores.openFiles.getState().handleFilesChanged([path]);
      try {
        const text = await readFile({ path });
        stores.lsp.getState().notifyChange(path, text);
        stores.lsp.getState().notifySave(path);
      } catch {
        // An open tab of the file reloads on the change event; nothing to tell here.
      }
      if (isBibFile(path)) void stores.bibliography.getState().rescan();
      void refreshTree();
    },
    onFileDeleted(path) {
      fileDeleted(path);
      void refreshTree();
      if (isBibFile(path)) void stores.bibliography.getState().rescan();
    },
  };

  editHandler.current = (path, text) => {
    stores.openFiles.getState().updateContent(path, text);
    stores.lsp.getState().notifyChange(path, text);
    if (projectRoot !== null && mainFile !== null && stores.compile.getState().autoCompile) {
      editedForAutoCompile.current.add(normalizePath(path));
      stores.compile.getState().scheduleAutoCompile(projectRoot, mainFile);
    }
  };

  const onClickError = useCallback(
    (file: string, line: number) => {
      // The log stays when another folder is opened: its files are those of the folder compiled.
      const root = stores.compile.getState().logsRoot ?? projectRoot;
      if (root === null) return sendGotoLine(line);
      const path = resolveProjectFile(root, file);
      void stores.openFiles.getState().openFile(path).catch(() => {});
      sendGotoLine(line, path);
    },
    [projectRoot, stores],
  );

  useWorkspaceShortcuts({
    save: () => void save().catch(() => {}),
    compile: () => void onCompile(),
    "toggle-output": () => setLogVisible((visible) => !visible),
    "toggle-assistant": () => setShowCitationAgent((shown) => !shown),
  });

  const toolbar = (
    <Toolbar
      onOpenFolder={() => void onOpenFolder()}
      onCompile={() => void onCompile()}
      onStopCompile={() => void stores.compile.getState().stopCompilation()}
      isCompiling={isCompiling}
      engine={engine}
      onEngineChange={stores.compile.getState().setEngine}
      projectName={projectName}
      userInfo={account.userInfo}
      onSignOut={() => void account.signOut()}
      onRefreshAccount={() => void account.refreshAccount()}
      updateStatus={updater.status}
      updateVersion={updater.version}
      updateProgress={updater.progress}
      onDownloadUpdate={() => void updater.downloadAndInstall()}
      // The restart ends this page: what was typed and not saved goes to its files first.
      onRestartToUpdate={() => void writeUnsavedTexts().finally(() => updater.relaunch())}
      {...(projectRoot !== null && {
        showCitationAgent,
        onToggleCitationAgent: () => setShowCitationAgent((shown) => !shown),
      })}
    />
  );

  const installDialog = (
    <TexLiveInstallDialog
      open={dialogOpen}
      isInstalling={isInstalling}
      installPhase={installPhase}
      onInstall={() => void stores.texLive.getState().startInstall()}
      onDismiss={stores.texLive.getState().dismissDialog}
    />
  );

  if (projectRoot === null) {
    return (
      <div className="flex h-full flex-col">
        {toolbar}
        {installDialog}
        <WelcomeScreen
          recentProjects={settings.recentProjects}
          onOpenFolder={() => void onOpenFolder()}
          onOpenRecent={onOpenRecent}
          onCreateProject={onCreateProject}
        />
      </div>
    );
  }

  return (
    <div className="flex h-full flex-col">
      {toolbar}
      <Group orientation="horizontal" className="min-h-0 flex-1">
        <Panel defaultSize={14} minSize={8} className="bg-sidebar">
          <FileExplorer
            tree={explorerTree}
            projectRoot={projectRoot}
            error={error}
            refreshTree={refreshTree}
            onOpenFile={openFileFromTree}
            onFileDeleted={fileDeleted}
            onFileRenamed={renameTab}
          />
        </Panel>
        <Separator />
        <Panel defaultSize={43} minSize={20} className="flex flex-col bg-panel">
          <OpenFileTabs openFiles={stores.openFiles} onCloseTab={closeTab} />
          <ActiveFileEditor
            openFiles={stores.openFiles}
            editReports={editReports}
            onCursorChange={(line, column) => caretStore.setState({ caret: { line, column } })}
            pdfPath={pdfPath}
            texlivePath={settings.texlivePath}
            resolvedTheme={resolvedTheme}
          />
        </Panel>
        <Separator />
        <Panel defaultSize={35} minSize={20} className="bg-panel">
          {showCitationAgent ? (
            <AgentPane
              store={assistant}
              projectRoot={projectRoot}
              model={settings.model}
              onClose={() => setShowCitationAgent(false)}
              onModelChange={settings.selectModel}
            />
          ) : (
            <ActiveFilePdfPreview openFiles={stores.openFiles} pdfPath={pdfPath} texlivePath={settings.texlivePath} />
          )}
        </Panel>
      </Group>
      <WorkspaceOutputPanel
        compile={stores.compile}
        texLive={stores.texLive}
        activeTab={outputTab}
        onTabChange={setOutputTab}
        visible={logVisible}
        isCompiling={isCompiling}
        isInstalling={isInstalling}
        onClickError={onClickError}
        onToggle={() => setLogVisible(false)}
      />
      <WorkspaceStatusBar
        caretStore={caretStore}
        engine={engine}
        isCompiling={isCompiling}
        projectRoot={projectRoot}
        texLiveInstalls={settings.texLiveInstalls}
        activeTexLivePath={settings.texlivePath}
        onSelectTexLive={settings.selectTexLive}
        onInstallTexLive={() => void stores.texLive.getState().startInstall()}
        onRefreshTexLive={() => void settings.refreshTexLive()}
        isInstalling={isInstalling}
        installPhase={installPhase}
        installingPackage={installingPackage}
        lspDownloadStatus={lspDownloadStatus}
        logVisible={logVisible}
        onToggleLog={() => setLogVisible((visible) => !visible)}
      />
      {installDialog}
    </div>
  );
}
