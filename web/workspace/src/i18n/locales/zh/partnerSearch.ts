// 合作高校馆藏检索。
export const partnerSearch = {
  partnerSearchOnlyForPartnerOrg: '该检索仅对合作机构的成员开放。',
  title: '你好{{nameSep}}。今天想读哪篇论文？',
  subtitle: '搜索超过 2.3 亿篇论文，或者从你的 AI 推荐开始。',
  placeholder: '检索高校图书馆的书刊、学位论文与特藏',
  search: '搜索',
  examples: '试试这样问',
  tabs: {
    resources: '书刊',
    achievements: '学位论文',
    humanitiesScienceData: '人文社科数据',
    specialCollections: '特藏资源',
  },
  requestFailed: '请求失败，请重试',
  noData: '暂无数据',
  loadMore: '继续检索更多文献',
  loadedCount: '已加载 {{count}} 条结果，向下滚动加载更多',
  loading: '加载中...',
  cite: '引用',
  citeTitle: '引用论文',
  citeLoading: '正在加载引用数据...',
  citeInvalid: '引用数据格式无效',
  citeFailed: '加载引用数据失败',
  citeNone: '暂无引用数据',
  copy: '复制引用',
  copied: '复制成功',
  exampleQuestions: {
    library: {
      name: '馆藏与特藏',
      questions: [
        '帮我找关于中国古代建筑史的书籍',
        '特藏中唐代诗歌的珍稀版本',
        '江南城镇的地方志',
      ],
    },
    thesis: {
      name: '学位论文',
      questions: [
        '关于城市热岛效应的博士论文',
        '关于农村教育政策的硕士论文',
        '关于海上贸易史的学位论文',
      ],
    },
    cs: {
      name: '计算机科学',
      questions: [
        '适合初学者的编译器设计书籍',
        '联邦学习隐私方面的研究',
        '图神经网络的综述',
      ],
    },
    medicine: {
      name: '医学',
      questions: [
        '2 型糖尿病管理的临床研究',
        '中药药理学教材',
        '抗生素耐药性研究',
      ],
    },
    biology: {
      name: '生物学',
      questions: [
        '植物遗传学书籍',
        '珊瑚礁生态系统研究',
        'CRISPR 基因编辑研究',
      ],
    },
    chemistry: {
      name: '化学',
      questions: [
        '有机合成专著',
        '固态电池研究',
        '绿色化学教学资料',
      ],
    },
    finance: {
      name: '金融',
      questions: [
        '行为金融学书籍',
        '央行数字货币研究',
        '区域经济发展数据',
      ],
    },
  },
};
