// One account's own view: its status log (live over the page's WebSocket), its experience in
// each of the last 24 hours (drawn by the fleet), its plan and the upload of a kept sign-in.
"use strict";

const Detail = {
  name: null,
  plotTimer: null,
  kMostLogLines: 500,
  kSignInLimit: 64 * 1024,

  el(id) { return document.getElementById(id); },
  path(what) { return "/api/accounts/" + encodeURIComponent(this.name) + "/" + what; },

  wire() {
    this.el("d-close").addEventListener("click", () => this.el("detail").close());
    this.el("detail").addEventListener("close", () => this.closed());
    this.el("d-plan-save").addEventListener("click", () => this.savePlan());
    this.el("d-sign-in-send").addEventListener("click", () => this.sendSignIn());
  },

  open(name, toSignIn) {
    this.name = name;
    const a = Page.accounts.get(name);
    this.el("d-title").textContent = a ? titleOf(a) + "（" + name + "）" : name;
    this.el("d-log").textContent = "";
    this.el("d-plan-note").textContent = "";
    this.el("d-sign-in-note").textContent = "";
    this.el("d-sign-in-file").value = "";
    this.el("d-problems").replaceChildren();
    this.accountChanged(a);
    this.el("detail").showModal();
    this.watch();
    this.loadPlan();
    this.loadPlot();
    this.plotTimer = setInterval(() => this.loadPlot(), 60000);
    if (toSignIn) this.el("d-sign-in").scrollIntoView();
  },

  closed() {
    this.name = null;
    clearInterval(this.plotTimer);
    if (Page.socket && Page.socket.readyState === WebSocket.OPEN)
      Page.socket.send(JSON.stringify({watch: ""}));
  },

  watch() {
    if (Page.socket && Page.socket.readyState === WebSocket.OPEN)
      Page.socket.send(JSON.stringify({watch: this.name}));
  },

  accountChanged(a) {
    if (!this.name || !a) return;
    const reason = reasonText(a);
    this.el("d-state").textContent = phaseText(a) + (reason ? " · " + reason : "") +
        " · " + loopText(a.loop) + " · " + planText(a.plan);
  },

  log(message) {
    if (message.name !== this.name) return;
    const pre = this.el("d-log");
    const atEnd = pre.scrollTop + pre.clientHeight >= pre.scrollHeight - 4;
    let lines = message.reset ? [] : pre.textContent.split("\n").filter((l) => l);
    lines = lines.concat(message.lines).slice(-this.kMostLogLines);
    pre.textContent = lines.join("\n");
    if (atEnd || message.reset) pre.scrollTop = pre.scrollHeight;
  },

  async loadPlot() {
    if (!this.name) return;
    const name = this.name;
    try {
      const answer = await fetch(this.path("exp.svg"), {credentials: "same-origin"});
      // The fleet's own drawing, no script in it.
      if (answer.ok && name === this.name) this.el("d-plot").innerHTML = await answer.text();
    } catch (e) { /* the next minute */ }
  },

  showPlan(plan) {
    const tasks = this.el("d-tasks");
    tasks.replaceChildren(...plan.tasks.map((t) => element("li", "", t)));
    if (!plan.tasks.length) tasks.replaceChildren(element("li", "", plan.exists ? "计划里没有任务" : "还没有计划"));
    this.el("d-plan").value = plan.text;
    this.showProblems(plan.problems);
  },

  showProblems(problems) {
    this.el("d-problems").replaceChildren(...(problems || []).map((p) => element("li", "", p)));
  },

  async loadPlan() {
    const name = this.name;
    try {
      const answer = await fetch(this.path("plan"), {credentials: "same-origin"});
      if (answer.ok && name === this.name) this.showPlan(await answer.json());
    } catch (e) { this.note("d-plan-note", "读取计划失败", true); }
  },

  note(id, text, bad) {
    this.el(id).textContent = text;
    this.el(id).classList.toggle("bad", !!bad);
  },

  async savePlan() {
    this.note("d-plan-note", "保存中…");
    try {
      const answer = await fetch(this.path("plan"), {
        method: "POST", credentials: "same-origin",
        headers: {"Content-Type": "text/plain; charset=utf-8"}, body: this.el("d-plan").value});
      const body = await answer.json().catch(() => ({}));
      if (answer.ok) {
        this.showPlan(body.plan);
        this.note("d-plan-note", "已保存，下次“开始计划”时按新计划进行");
      } else {
        this.showProblems(body.problems);
        this.note("d-plan-note", body.error || "没有保存", true);
      }
    } catch (e) { this.note("d-plan-note", "没有保存：连接断开", true); }
  },

  async sendSignIn() {
    const file = this.el("d-sign-in-file").files[0];
    if (!file) { this.note("d-sign-in-note", "请先选择登录文件", true); return; }
    if (file.size > this.kSignInLimit) { this.note("d-sign-in-note", "文件大于 64 KiB，不是登录文件", true); return; }
    this.note("d-sign-in-note", "上传中…");
    try {
      // Only the file's bytes go: its name stays on this device.
      const answer = await fetch(this.path("sign-in-file"), {
        method: "POST", credentials: "same-origin",
        headers: {"Content-Type": "application/octet-stream"}, body: await file.arrayBuffer()});
      const body = await answer.json().catch(() => ({}));
      if (answer.ok) this.note("d-sign-in-note", "已上传，客户端检查后会自动继续");
      else this.note("d-sign-in-note", body.error || "没有保存", true);
    } catch (e) { this.note("d-sign-in-note", "没有上传：连接断开", true); }
  }
};
